// Note names ("C4", "F#3", "Bb5") and the note strings of the sequencer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace farm::sound {

// Frequency in Hz of a note name (A4 = 440 Hz, equal temperament), or nothing.
std::optional<double> NoteFrequency(const std::string& name);

struct NoteEvent {
  double beat = 0.0;          // start, in beats from the start of the string
  double beats = 1.0;         // length in beats
  std::vector<double> freqs;  // one per chord member; empty for a hit
  bool rest = false;
};

struct NoteLine {
  std::vector<NoteEvent> events;
  double beats = 0.0;  // total length, rests included
};

// Parses whitespace-separated tokens: NOTE[:LEN], NOTE+NOTE[:LEN] (a chord), r[:LEN] (rest),
// x[:LEN] (a hit at the voice's own pitch), "[" ... "]xN" (repeat a section), "|" (ignored).
// LEN is a number of beats ("2", "0.5", "1/3") and carries over to the next tokens.
// Throws std::invalid_argument naming the token.
NoteLine ParseNotes(const std::string& text);

}  // namespace farm::sound
