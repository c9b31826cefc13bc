-- Creates a session with one stereo track, records a few seconds of the
-- Dummy backend's sine into it, inserts the plug-in, sets its parameters,
-- exports the mix and saves.
-- arg: plug-in folder (VST 3; LV2 plug-ins come from LV2_PATH), session
-- folder, export folder, plug-in type (VST3 or LV2), plug-in name or URI,
-- then NAME=PLAIN pairs.
local plugin_dir, session_dir, export_dir, kind, name = arg[1], arg[2], arg[3], arg[4], arg[5]

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

-- A failure of Ardour's own recording, before the plug-in is in the session
-- (exit code 3: ardour_test.sh says so and may run the step once more).
local function recording_failed(message)
  print("RECORDING FAILED: " .. message .. " (before the plug-in was inserted)")
  os.exit(3)
end

if kind == "VST3" then ARDOUR.config():set_plugin_path_vst3(plugin_dir) end
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(1024)
if AudioEngine:start(false) ~= 0 then fail("the Dummy engine does not start") end
if not create_session(session_dir, "roundtrip", 48000) then fail("cannot create the session") end

local track = Session:new_audio_track(2, 2, nil, 1, "In", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true, false):front()
-- Wire it ourselves: the automatic wiring runs in the background.
for c = 0, 1 do
  local input = track:input():audio(c)
  input:disconnect_all()
  input:connect("system:capture_" .. (c + 1))
  local output = track:output():audio(c)
  local master = Session:master_out():input():audio(c):name()
  output:disconnect_all()
  output:connect(master)
  if not output:connected_to(master) then fail("track output " .. c .. " is not connected") end
end

-- Waits until condition() holds, looking every 10 ms, at most about
-- `seconds` (a limit for a machine that is far too slow, not a measure).
local function wait_until(seconds, condition)
  for _ = 1, seconds * 100 do
    if condition() then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return condition()
end

-- Record four seconds of the transport's time: on a loaded machine the
-- Dummy backend's clock runs late, so the wall clock says nothing.
local rate = Session:nominal_sample_rate()
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
if not wait_until(120, function() return Session:transport_sample() >= 4 * rate end) then
  recording_failed("the transport did not reach four seconds")
end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
-- The take becomes a region once the transport has stopped and the butler
-- has written it.
local function take_is_in()
  return Session:transport_stopped() and not Session:actively_recording() and
           track:playlist():region_list():size() > 0
end
if not wait_until(120, take_is_in) then recording_failed("nothing was recorded") end
Session:disable_record(false, false)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
if track:playlist():region_list():size() ~= 1 then
  for r in track:playlist():region_list():iter() do
    print(string.format("region %s at %d, %d samples", r:name(), r:position():samples(), r:length():samples()))
  end
  recording_failed("the take is not one region")
end
if not Session:locations():session_range_location() then recording_failed("no session range after recording") end

local proc = ARDOUR.LuaAPI.new_plugin(Session, name, ARDOUR.PluginType[kind], "")
if proc:isnil() then fail("Ardour cannot instantiate " .. name .. " (was the bundle scanned or on LV2_PATH?)") end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot insert the plug-in") end

-- Parameters by their label, in plain values (Ardour 7 hands a VST 3
-- parameter's plain value to Lua and converts it for the plug-in; LV2 ports
-- are plain values anyway).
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
  ARDOUR.LuaAPI.set_processor_param(proc, i, tonumber(value))
  local got = ARDOUR.LuaAPI.get_processor_param(proc, i, false)
  print(string.format("SET %s %.6f", name, got))
  if math.abs(got - tonumber(value)) > 1e-4 then fail(name .. " did not take " .. value) end
end

local export = Session:simple_export()
export:set_name("first")
export:set_folder(export_dir)
if not export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348") then fail("no WAV export preset") end
if not export:check_outputs() then fail("the export has no outputs") end
if not export:run_export() then fail("the export failed") end

if Session:save_state("", false, false, false, false, false) ~= 0 then fail("cannot save the session") end
close_session()
print("CREATED")
