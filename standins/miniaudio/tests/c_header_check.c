/*
 * Compiled as C, it builds a capture config, a tone config and a device id from the header's
 * declarations, and returns 1 + 1 + 1 = 3 when the id compares equal to itself.
 */
#include <miniaudio.h>

int miniaudio_c_header_check(void);

int miniaudio_c_header_check(void) {
    ma_device_config config = ma_device_config_init(ma_device_type_capture);
    ma_waveform_config tone = ma_waveform_config_init(ma_format_s16, 1, 48000, ma_waveform_type_sine, 0.2, 220.0);
    ma_device_id id;
    config.capture.format = ma_format_s16;
    config.capture.channels = 1;
    config.sampleRate = 48000;
    config.periodSizeInFrames = 960;
    id.type = ma_device_type_capture;
    id.name[0] = '\0';
    config.capture.pDeviceID = &id;
    return (int)(config.capture.channels + tone.channels) + (ma_device_id_equal(&id, config.capture.pDeviceID) ? 1 : 0);
}
