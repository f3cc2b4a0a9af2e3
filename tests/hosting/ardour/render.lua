-- ardour7-lua render.lua SESSION_DIR SESSION_NAME FORMAT OUT_DIR SCRIPT_DIR
-- Builds a session with one MIDI track playing Osmira (FORMAT: VST3 or LXVST), sets a few
-- parameters away from their defaults, records automation of both layers' cutoff, exports the
-- held C3, the phrase and the automated notes the note player (osmira_check_notes.lua) sends,
-- writes the parameter values to OUT_DIR/FORMAT-params.txt and saves the session.

local dir, name, format, out = arg[1], arg[2], arg[3], arg[4]
dofile (arg[5] .. "/export.lua")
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

-- Ardour makes only the first "limit-n-automatables" parameters automatable, when the plug-in is
-- added: the check's configuration raises it above the instrument's parameter count.
local limit = ARDOUR.config ():get_limit_n_automatables ()
print ("parameters " .. plugin:parameter_count () .. ", automatable limit " .. limit)
assert (limit >= plugin:parameter_count (), "Ardour's automatable limit " .. limit .. " is below the instrument's " .. plugin:parameter_count () .. " parameters")

-- Values away from the defaults; the delay and reverb stay switched off, so the sound is the
-- Init patch's with a brighter filter, and without noise, whose hiss would hide the held note's
-- period from the pitch measurement. The layers are split at C4 (layer A below, layer B from
-- there), so both play, each its own notes: stacked, their random start phases would sum
-- differently in every render.
local wanted = { ["Master Volume"] = 0.62, ["Filter Cutoff"] = 0.8, ["Delay Time Left"] = 0.3, ["Reverb Size"] = 0.7,
                 ["Layer Mode"] = 0.75, ["Layer A Mixer Noise Level"] = 0.0, ["Layer B Mixer Noise Level"] = 0.0 }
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

-- Automation of a parameter of each layer, far past the first 512: each cutoff keeps its value
-- until the automated notes (8 s to 12.5 s), starts them closed, and opens at its own time, layer
-- A's at 9.5 s, layer B's at 11 s.
local function find_parameter (label)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then return i end
	end
	error ("no parameter named " .. label)
end

local closed, open = 0.35, 0.8
local function automate (label, opens_at)
	local index = find_parameter (label)
	local al, cl, pd = ARDOUR.LuaAPI.plugin_automation (instrument, index)
	assert (not al:isnil (), label .. " (parameter " .. index .. ") cannot be automated")
	local before = ARDOUR.LuaAPI.get_processor_param (instrument, index, true)
	for _, point in ipairs ({ { 0, before }, { 7.6, before }, { 7.7, closed }, { opens_at - 0.01, closed }, { opens_at, open }, { 12.75, open } }) do
		cl:add (Temporal.timepos_t (math.floor (point[1] * rate)), point[2], false, false)
	end
	local control = instrument:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
	assert (not control:isnil (), label .. " has no automation control")
	control:set_automation_state (ARDOUR.AutoState.Play)
	print ("automated " .. label .. " (parameter " .. index .. ")")
end
automate ("Layer A Cutoff", 9.5)
automate ("Layer B Cutoff", 11.0)

export_range (s, out, format .. "-held", 0, 3.25)
export_range (s, out, format .. "-phrase", 3.25, 7.5)
export_range (s, out, format .. "-automation", 7.75, 12.75)

assert (s:save_state ("", false, false, false, false, false) == 0, "the session could not be saved")
print ("rendered and saved " .. dir)
