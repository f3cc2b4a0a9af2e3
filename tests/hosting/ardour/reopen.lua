-- ardour7-lua reopen.lua SESSION_DIR SESSION_NAME FORMAT OUT_DIR SCRIPT_DIR
-- Opens the session render.lua saved, in a new process, writes the plug-in's parameter values
-- to OUT_DIR/FORMAT-params-reopened.txt and exports the held C3 and the automated notes again.

local dir, name, format, out = arg[1], arg[2], arg[3], arg[4]
dofile (arg[5] .. "/export.lua")

local s = load_session (dir, name)
assert (s, "could not open the session " .. dir)

local track = s:route_by_name ("Osmira")
assert (not track:isnil (), "the session has no track Osmira")
local instrument = track:the_instrument ()
assert (not instrument:isnil (), "the reopened track has no instrument")
local plugin = instrument:to_insert ():plugin (0)

local written = io.open (out .. "/" .. format .. "-params.txt")
local params = io.open (out .. "/" .. format .. "-params-reopened.txt", "w")
for line in written:lines () do
	local index, label = line:match ("^(%d+)\t([^\t]+)\t")
	assert (plugin:parameter_label (tonumber (index)) == label, "parameter " .. index .. " is no longer " .. label)
	local value = ARDOUR.LuaAPI.get_processor_param (instrument, tonumber (index), true)
	params:write (string.format ("%s\t%s\t%.6f\n", index, label, value))
end
written:close ()
params:close ()

export_range (s, out, format .. "-held-reopened", 0, 3.25)
export_range (s, out, format .. "-automation-reopened", 7.75, 12.75)
print ("reopened " .. dir)
