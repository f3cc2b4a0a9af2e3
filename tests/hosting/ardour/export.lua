-- Loaded by render.lua and reopen.lua: exports a range of a session, in seconds, to OUT/FILE.wav as
-- 32-bit float at the session rate without dither (the preset osmira-check-float.preset), so exact
-- zeros stay exact.
function export_range (session, out, file, from, to)
	local rate = session:nominal_sample_rate ()
	local e = session:simple_export ()
	assert (e:set_preset ("5f6c2f0e-8f0a-4c55-9d0e-0a5c1e0c7a31"), "the float export preset is not installed")
	e:set_folder (out)
	e:set_name (file)
	e:set_range (math.floor (from * rate), math.floor (to * rate))
	assert (e:check_outputs (), "nothing to export")
	assert (e:run_export (), "the export of " .. file .. " failed")
end
