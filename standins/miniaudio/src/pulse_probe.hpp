#pragma once

namespace miniaudio_standin {

// Whether a PulseAudio server accepts a client connection now (never starting one). RtAudio
// cannot tell: once it has listed PulseAudio devices it keeps answering with that list after
// the server has gone.
bool pulse_server_answers();

} // namespace miniaudio_standin
