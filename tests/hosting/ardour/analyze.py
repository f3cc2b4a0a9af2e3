#!/usr/bin/env python3
"""Measures what the Ardour check rendered, with the standard library only.

  analyze.py held FILE.wav START:END        a held C3 between START and END seconds: its pitch
                                            (Hz), its level and the longest run of exact zeros
                                            while it is held
  analyze.py phrase FILE.wav START:END ...  the longest run of exact zeros while notes are held
  analyze.py params A.txt B.txt             whether two parameter lists hold the same values
  analyze.py same A.wav B.wav               whether two renders of the held C3 sound the same
                                            (pitch within 0.5 %, level within 0.5 dB)
  analyze.py automation FILE.wav SPAN ...   the brightness of each span (START:END seconds) of
                                            held notes whose filters automation opens step by step
  analyze.py flags SESSION.ardour           how many of the plug-in's parameters a saved Ardour
                                            session marks "NotAutomatable"

Prints one "key value" line per figure; exits 1 when a check fails: a run of exact zeros while a
note is held longer than 8 samples (the synthesiser never outputs exact silence mid-note), a pitch
more than 1 % away from the note's, different parameters or a different sound, or automation
that does not brighten each span by at least a fifth over the one before, or a plug-in parameter
the session cannot automate.
"""
import math
import struct
import sys
import xml.etree.ElementTree as ElementTree

C3_HZ = 440.0 * 2 ** ((48 - 69) / 12)  # MIDI note 48
LONGEST_ALLOWED_ZERO_RUN = 8
SMALLEST_AUDIBLE_BRIGHTENING = 1.2


def read_wav(path):
    """Channels as lists of floats, and the sample rate: PCM 16/24/32 bit or 32-bit float."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
        tag = struct.unpack("<H", data[data.index(b"fmt ") + 8 + 24:][:2])[0]
    width = bits // 8
    count = len(frames) // width
    if tag == 3 and bits == 32:
        values = struct.unpack(f"<{count}f", frames[:count * 4])
    elif bits == 16:
        values = [v / 32768.0 for v in struct.unpack(f"<{count}h", frames[:count * 2])]
    elif bits == 24:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * 3, 3)]
    elif bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack(f"<{count}i", frames[:count * 4])]
    else:
        raise ValueError(f"{path}: {bits}-bit format {tag} is not read here")
    return [list(values[c::channels]) for c in range(channels)], rate


def parse_spans(texts, rate):
    """"START:END" seconds as sample ranges."""
    spans = []
    for text in texts:
        a, b = text.split(":")
        spans.append((int(float(a) * rate), int(float(b) * rate)))
    return spans


def longest_zero_run(channels, spans):
    """Longest run of samples where every channel is exactly 0.0 while a note is held: in each
    span, from the first sample that is not exactly zero (the attack may start from zero) to
    its end."""
    longest = 0
    for first, last in spans:
        last = min(last, len(channels[0]))
        i = first
        while i < last and all(ch[i] == 0.0 for ch in channels):
            i += 1
        run = 0
        for j in range(i, last):
            if all(ch[j] == 0.0 for ch in channels):
                run += 1
                longest = max(longest, run)
            else:
                run = 0
    return longest


def pitch(signal, rate, low=40.0, high=2000.0):
    """Fundamental frequency of a frame by the cumulative mean normalised difference (YIN)."""
    min_lag, max_lag = int(rate / high), int(rate / low)
    n = len(signal) - max_lag
    diff = [0.0] * (max_lag + 1)
    for lag in range(1, max_lag + 1):
        total = 0.0
        for i in range(n):
            d = signal[i] - signal[i + lag]
            total += d * d
        diff[lag] = total
    normalised, running = [1.0] * (max_lag + 1), 0.0
    for lag in range(1, max_lag + 1):
        running += diff[lag]
        normalised[lag] = diff[lag] * lag / running if running > 0 else 1.0
    best = min(range(min_lag, max_lag), key=lambda lag: normalised[lag])
    for lag in range(min_lag, max_lag):  # the first dip below the threshold, not a multiple of it
        if normalised[lag] < 0.1:
            while lag + 1 < max_lag and normalised[lag + 1] < normalised[lag]:
                lag += 1
            best = lag
            break
    a, b, c = normalised[best - 1], normalised[best], normalised[best + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
    return rate / (best + shift)


def rms(signal):
    return math.sqrt(sum(v * v for v in signal) / max(1, len(signal)))


def brightness_hz(signal, rate):
    """The frequency of the sine whose slope is as steep, relative to its level, as the signal's:
    the RMS of the first difference over the RMS of the signal is 2 sin(pi f / rate) for a sine, and
    rises with the share of high partials for any sound."""
    slope = rms([b - a for a, b in zip(signal, signal[1:])])
    ratio = min(2.0, slope / max(rms(signal), 1e-12))
    return rate / math.pi * math.asin(ratio / 2)


def held_figures(path, span_text):
    """Pitch (median of three frames in the held part) and RMS level in dBFS of a held note."""
    channels, rate = read_wav(path)
    (first, last), = parse_spans([span_text], rate)
    inside = [first + int(0.5 * rate), (first + last) // 2, last - int(0.25 * rate)]
    hz = sorted(pitch(channels[0][t:t + 4096], rate) for t in inside)
    level = 20 * math.log10(max(rms(channels[0][inside[0]:inside[2]]), 1e-12))
    return channels, rate, hz, level


def main(argv):
    mode = argv[1]
    if mode == "params":
        def load(path):
            with open(path) as f:
                return [line.rstrip("\n").split("\t") for line in f if line.strip()]
        a, b = load(argv[2]), load(argv[3])
        same = len(a) == len(b) and all(x[:2] == y[:2] and abs(float(x[2]) - float(y[2])) < 1e-4 for x, y in zip(a, b))
        for x, y in zip(a, b):
            print(f"param {x[1]!r} {x[2]} -> {y[2]}")
        print(f"params_restored {'yes' if same else 'no'}")
        return 0 if same else 1

    if mode == "same":
        _, _, hz_a, level_a = held_figures(argv[2], "0.25:2.75")
        _, _, hz_b, level_b = held_figures(argv[3], "0.25:2.75")
        same = abs(hz_b[1] / hz_a[1] - 1.0) < 0.005 and abs(level_b - level_a) < 0.5
        print(f"reopened_pitch_hz {hz_a[1]:.2f} -> {hz_b[1]:.2f}")
        print(f"reopened_level_dbfs_rms {level_a:.2f} -> {level_b:.2f}")
        print(f"sound_restored {'yes' if same else 'no'}")
        return 0 if same else 1

    if mode == "flags":
        plugins = [p for p in ElementTree.parse(argv[2]).iter("Processor") if p.get("type") in ("vst3", "lxvst")]
        controls = [c for p in plugins for c in p.iter("Controllable")]
        flagged = [c for c in controls if "NotAutomatable" in (c.get("flags") or "")]
        print(f"plugin_parameters_in_session {len(controls)}")
        print(f"not_automatable_flags_in_session {len(flagged)}")
        return 0 if plugins and controls and not flagged else 1

    if mode == "automation":
        channels, rate = read_wav(argv[2])
        spans = parse_spans(argv[3:], rate)
        mono = [(a + b) / 2 for a, b in zip(channels[0], channels[-1])]
        figures = [brightness_hz(mono[first:last], rate) for first, last in spans]
        print(f"file {argv[2]} ({rate} Hz)")
        print(f"automation_brightness_hz {' -> '.join(f'{hz:.0f}' for hz in figures)}")
        steps = [b / a for a, b in zip(figures, figures[1:])]
        print(f"automation_brightening {' '.join(f'x{step:.2f}' for step in steps)}")
        zeros = longest_zero_run(channels, [(spans[0][0], spans[-1][1])])
        print(f"longest_zero_run_while_held_samples {zeros}")
        return 0 if all(step >= SMALLEST_AUDIBLE_BRIGHTENING for step in steps) and zeros <= LONGEST_ALLOWED_ZERO_RUN else 1

    channels, rate = read_wav(argv[2])
    spans = parse_spans(argv[3:], rate)
    zeros = longest_zero_run(channels, spans)
    print(f"file {argv[2]} ({rate} Hz)")
    print(f"longest_zero_run_while_held_samples {zeros}")
    failed = zeros > LONGEST_ALLOWED_ZERO_RUN

    if mode == "held":
        _, _, hz, level = held_figures(argv[2], argv[3])
        print(f"pitch_hz {hz[1]:.2f} (C3 {C3_HZ:.2f}; frames {', '.join(f'{h:.2f}' for h in hz)})")
        print(f"level_dbfs_rms {level:.1f}")
        failed = failed or abs(hz[1] / C3_HZ - 1.0) > 0.01
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
