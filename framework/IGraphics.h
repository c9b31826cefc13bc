// What the plug-in base and the host adapter need of the editor's graphics
// object. The base runs with no graphics object at all.
#pragma once

class IGraphics
{
public:
  virtual ~IGraphics() {}

  // Every control bound to paramIdx takes the value (plain values are
  // converted to normalized first) and is marked for repainting. Never paints,
  // never blocks and never calls back into the base's parameter path: it is
  // called on the audio thread with the base's mutex held.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) = 0;

  // Creates the back buffer; called once after the values have been pushed.
  virtual void PrepDraw() = 0;
};
