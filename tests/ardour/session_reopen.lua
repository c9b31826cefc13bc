-- Opens a saved session, checks the plug-in's parameter values and exports
-- the mix again.
-- arg: plug-in folder, session folder, export folder, plug-in type, name
-- (as session_create.lua), then NAME=VALUE pairs (plain values) that the
-- plug-in must hold.
local plugin_dir, session_dir, export_dir, kind = arg[1], arg[2], arg[3], arg[4]

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

if kind == "VST3" then ARDOUR.config():set_plugin_path_vst3(plugin_dir) end
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Silence")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(1024)
if AudioEngine:start(false) ~= 0 then fail("the Dummy engine does not start") end
if not load_session(session_dir, "roundtrip") then fail("cannot load the session") end

local route = Session:route_by_name("In")
if route:isnil() then fail("the track is gone") end
local proc = route:nth_plugin(0)
if proc:isnil() or proc:name() ~= "VARNOK" then fail("the plug-in is gone") end

local plugin = proc:to_insert():plugin(0)
local function index_of(label)
  local found = nil
  for i = 0, plugin:parameter_count() - 1 do
    local n = plugin:nth_parameter(i, false)
    if plugin:parameter_label(n) == label then found = i end
  end
  return found
end
for a = 6, #arg do
  local name, value = string.match(arg[a], "^(.+)=(.+)$")
  local i = index_of(name)
  if not i then fail("no parameter labelled " .. name) end
  local got = ARDOUR.LuaAPI.get_processor_param(proc, i, false)
  print(string.format("GOT %s %.6f", name, got))
  if math.abs(got - tonumber(value)) > 1e-4 then
    fail(string.format("%s is %.6f after reopening, not %s", name, got, value))
  end
end

local export = Session:simple_export()
export:set_name("second")
export:set_folder(export_dir)
if not export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348") then fail("no WAV export preset") end
if not export:check_outputs() then fail("the export has no outputs") end
if not export:run_export() then fail("the export failed") end
close_session()
print("REOPENED")
