/*
 * Turns note strings into timed events and note names into frequencies. ParseNotes splits the text
 * into tokens, and a recursive parser walks them with one shared position. A bracketed section
 * comes back as a line of its own, which is copied into the enclosing line with shifted start
 * beats. Malformed note strings end the parse with an exception, while NoteFrequency answers a bad
 * name by returning nothing.
 */
#include "Notes.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace farm::sound {

namespace {

// Accepts a number or a fraction, "3/4" giving 0.75. std::stod stops at the first character it
// can't use, so the used count must cover the whole text, or "2x" would pass as 2.
std::optional<double> ParseLength(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t slash = s.find('/');
  try {
    size_t used = 0;
    if (slash == std::string::npos) {
      double v = std::stod(s, &used);
      if (used != s.size() || !(v > 0.0)) return std::nullopt;
      return v;
    }
    const std::string num = s.substr(0, slash);
    const std::string den = s.substr(slash + 1);
    double a = std::stod(num, &used);
    if (used != num.size()) return std::nullopt;
    double b = std::stod(den, &used);
    if (used != den.size() || !(a > 0.0) || !(b > 0.0)) return std::nullopt;
    return a / b;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

struct Parser {
  std::vector<std::string> tokens;
  size_t pos = 0;
  // Shared by all nesting levels, so a length set inside brackets still holds after them.
  double length = 1.0;

  [[noreturn]] void Fail(const std::string& token, const std::string& why) const {
    throw std::invalid_argument("note " + std::to_string(pos) + " \"" + token + "\": " + why);
  }

  // Parses until the end or a closing bracket; returns the section.
  NoteLine Section(bool nested) {
    NoteLine line;
    while (pos < tokens.size()) {
      const std::string tok = tokens[pos++];
      if (tok == "|") continue;
      if (tok == "[") {
        // The section is parsed once and then copied, so a length set at its end doesn't reach its
        // own start: if "[E4 G4:2]x2" opens the text, E4 lasts one beat both times. The closing
        // bracket of that call has set repeatCount.
        NoteLine inner = Section(true);
        int count = repeatCount;
        for (int k = 0; k < count; ++k) Append(line, inner);
        continue;
      }
      if (tok.rfind("]", 0) == 0) {
        if (!nested) Fail(tok, "\"]\" without \"[\"");
        repeatCount = 1;
        if (tok.size() > 1) {
          if (tok[1] != 'x' || tok.size() < 3) Fail(tok, "expected \"]\" or \"]xN\"");
          try {
            size_t used = 0;
            repeatCount = std::stoi(tok.substr(2), &used);
            if (used != tok.size() - 2 || repeatCount < 1 || repeatCount > 1000)
              Fail(tok, "bad repeat count");
          } catch (const std::invalid_argument&) {
            Fail(tok, "bad repeat count");
          } catch (const std::out_of_range&) {
            Fail(tok, "bad repeat count");
          }
        }
        return line;
      }
      line.events.push_back(Event(tok, line.beats));
      line.beats += line.events.back().beats;
    }
    if (nested) Fail("[", "missing \"]\"");
    return line;
  }

  static void Append(NoteLine& to, const NoteLine& from) {
    for (NoteEvent e : from.events) {
      // to.beats still holds the length before this copy: an event at beat 1 appended to a line of
      // 3 beats starts at 4.
      e.beat += to.beats;
      to.events.push_back(std::move(e));
    }
    to.beats += from.beats;
  }

  NoteEvent Event(const std::string& tok, double at) {
    NoteEvent e;
    e.beat = at;
    std::string head = tok;
    size_t colon = tok.find(':');
    if (colon != std::string::npos) {
      head = tok.substr(0, colon);
      auto len = ParseLength(tok.substr(colon + 1));
      if (!len) Fail(tok, "length must be a positive number of beats such as 2, 0.5 or 1/3");
      // Stored before the head is looked at, so a rest such as "r:2" also sets the length for the
      // notes after it.
      length = *len;
    }
    e.beats = length;
    if (head == "r") {
      e.rest = true;
      return e;
    }
    if (head == "x") return e;
    std::stringstream ss(head);
    std::string part;
    while (std::getline(ss, part, '+')) {
      auto f = NoteFrequency(part);
      if (!f) Fail(tok, "\"" + part + "\" is not a note name such as C4, F#3 or Bb5");
      e.freqs.push_back(*f);
    }
    if (e.freqs.empty()) Fail(tok, "empty note");
    return e;
  }

  int repeatCount = 1;
};

}  // namespace

std::optional<double> NoteFrequency(const std::string& name) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSteps[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i >= name.size()) return std::nullopt;
  int octave = 0;
  try {
    size_t used = 0;
    octave = std::stoi(name.substr(i), &used);
    if (used != name.size() - i || octave < -1 || octave > 9) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the 440 Hz reference. Cb4 becomes 59, the same pitch
  // as B3.
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

NoteLine ParseNotes(const std::string& text) {
  Parser p;
  std::stringstream ss(text);
  std::string tok;
  while (ss >> tok) {
    // "[" and "]" may touch their neighbours: "[C4" or "E4]x2".
    while (tok.size() > 1 && tok[0] == '[') {
      p.tokens.push_back("[");
      tok = tok.substr(1);
    }
    // "E4]x2" becomes "E4" and "]x2". A token is cut once here, so two closing brackets need a
    // space between them.
    size_t close = tok.find(']');
    if (close != std::string::npos && close > 0) {
      p.tokens.push_back(tok.substr(0, close));
      tok = tok.substr(close);
    }
    p.tokens.push_back(tok);
  }
  return p.Section(false);
}

}  // namespace farm::sound
