// What the plug-in base tells its editor, and all it knows of one: a
// parameter's value changed on the plug-in's side. The editor prepares its
// drawing itself, when its window opens. The editor (IGraphics) implements
// it; the base owns the object through it and deletes it through the virtual
// destructor.
#pragma once

class IEditorLink
{
public:
  virtual ~IEditorLink() = default;

  // Every control bound to paramIdx takes the value (a plain value is made
  // normalized first). Also called on the audio thread with the plug-in's
  // mutex held: it must never paint, block, allocate or call back into the
  // plug-in's parameter path.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) = 0;

protected:
  IEditorLink() = default;
  IEditorLink(const IEditorLink&) = default;
  IEditorLink& operator=(const IEditorLink&) = default;
};
