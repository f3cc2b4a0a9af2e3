ardour {
	["type"] = "dsp",
	name = "Osmira Check Notes",
	category = "Utility",
	license = "MIT",
	author = "Halvane",
	description = [[Plays the notes of the Ardour check at fixed transport times (in seconds): a held C3, then a short phrase and a chord, then C3 and F#4 held under recorded automation. Placed before the instrument, it stands in for a MIDI region, which a Lua session script of Ardour 7 cannot create.]]
}

-- { start, end, MIDI note, velocity }; C3 is note 48 (130.81 Hz).
local NOTES = {
	{ 0.25, 2.75, 48, 100 },
	{ 3.50, 3.75, 60, 100 }, { 3.75, 4.00, 64, 90 }, { 4.00, 4.25, 67, 90 }, { 4.25, 4.50, 72, 110 },
	{ 4.50, 4.75, 67, 80 }, { 4.75, 5.00, 64, 80 }, { 5.00, 5.50, 60, 100 },
	{ 5.75, 6.75, 60, 100 }, { 5.75, 6.75, 64, 100 }, { 5.75, 6.75, 67, 100 },
	{ 8.00, 12.50, 48, 100 }, { 8.00, 12.50, 66, 100 },
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
	local events = {}
	for _, event in pairs (midiin) do
		events[#events + 1] = { time = event.time, data = event.data, order = #events }
	end

	if Session:transport_rolling () then
		local rate = Session:nominal_sample_rate ()
		local first = Session:transport_sample ()

		local function send (seconds, status, note, velocity)
			local at = math.floor (seconds * rate + 0.5)
			if at >= first and at < first + n_samples then
				events[#events + 1] = { time = at - first + 1, data = { status, note, velocity }, order = #events }
			end
		end

		for _, n in ipairs (NOTES) do
			send (n[1], 0x90, n[3], n[4])
			send (n[2], 0x80, n[3], 0)
		end
	end

	-- In time order; a note-off before a note-on at the same time, as written above.
	table.sort (events, function (a, b) return a.time < b.time or (a.time == b.time and a.order < b.order) end)
	for i, event in ipairs (events) do
		midiout[i] = { time = event.time, data = event.data }
	end
end
