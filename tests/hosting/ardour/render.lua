-- ardour7-lua render.lua SESSION_DIR SESSION_NAME FORMAT OUT_DIR
-- Builds a session with one MIDI track playing Osmira (FORMAT: VST3 or LXVST), sets a few
-- parameters away from their defaults, exports the held C3 and the phrase the note player
-- (osmira_check_notes.lua) sends, writes the parameter values to OUT_DIR/FORMAT-params.txt and
-- saves the session.

local dir, name, format, out = arg[1], arg[2], arg[3], arg[4]
local rate = 48000

local s = create_session (dir, name, rate)
assert (s, "could not create the session " .. dir)

local pi = ARDOUR.LuaAPI.new_plugin_info ("Osmira", format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST)
assert (not pi:isnil (), "Osmira (" .. format .. ") is not in Ardour's plug-in cache: index it with Ardour's scanner first")

local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                 true, pi, nil, nil, 1, "Osmira", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track
for t in tracks:iter () do track = t end
assert (track, "no MIDI track was made")

local player = ARDOUR.LuaAPI.new_luaproc (s, "Osmira Check Notes")
assert (not player:isnil (), "the note player script is not installed")
assert (track:add_processor_by_index (player, 0, nil, true) == 0, "the note player could not be added")

local instrument = track:the_instrument ()
assert (not instrument:isnil (), "the track has no instrument")
local plugin = instrument:to_insert ():plugin (0)

-- Values away from the defaults; the delay and reverb stay switched off, so the sound is the
-- Init patch's with a brighter filter, and without its noise, whose hiss would hide the held
-- note's period from the pitch measurement.
local wanted = { ["Master Volume"] = 0.62, ["Filter Cutoff"] = 0.8, ["Delay Time Left"] = 0.3, ["Reverb Size"] = 0.7,
                 ["Layer A Mixer Noise Level"] = 0.0 }
local params = io.open (out .. "/" .. format .. "-params.txt", "w")
for i = 0, plugin:parameter_count () - 1 do
	local label = plugin:parameter_label (i)
	if wanted[label] then
		assert (ARDOUR.LuaAPI.set_processor_param (instrument, i, wanted[label]), "could not set " .. label)
		local value = ARDOUR.LuaAPI.get_processor_param (instrument, i, true)
		params:write (string.format ("%d\t%s\t%.6f\n", i, label, value))
		wanted[label] = nil
	end
end
params:close ()
for label, _ in pairs (wanted) do error ("no parameter named " .. label) end

local function export (file, from, to)
	local e = s:simple_export ()
	-- 32-bit float at the session rate, without dither: exact zeros stay exact.
	assert (e:set_preset ("5f6c2f0e-8f0a-4c55-9d0e-0a5c1e0c7a31"), "the float export preset is not installed")
	e:set_folder (out)
	e:set_name (file)
	e:set_range (math.floor (from * rate), math.floor (to * rate))
	assert (e:check_outputs (), "nothing to export")
	assert (e:run_export (), "the export of " .. file .. " failed")
end

export (format .. "-held", 0, 3.25)
export (format .. "-phrase", 3.25, 7.5)

assert (s:save_state ("", false, false, false, false, false) == 0, "the session could not be saved")
print ("rendered and saved " .. dir)
