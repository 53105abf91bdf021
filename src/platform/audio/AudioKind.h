#pragma once

namespace platform {

// What a channel is for: music (streamed, loops), looping effects, or one-shot effects.
enum class AudioKind { Background = 0, Repeat = 1, Effect = 2 };

const char* AudioKindName(AudioKind kind);

}  // namespace platform
