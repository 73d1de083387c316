/*
 * miniaudio: audio devices and a waveform generator.
 *
 * The subset of the audio library's C API that the game uses, implemented over RtAudio
 * (PulseAudio first, ALSA as the fallback). Devices are capture-only or playback-only.
 *
 * Devices: a device id is the device's name plus its direction, so it stays valid while other
 * devices come and go; opening a device enumerates the back-end again and finds it by name.
 * The data callback runs on the device's own thread. ma_device_stop() and ma_device_uninit()
 * return only once no callback runs any more and none will follow, so they must not be called
 * from inside the data callback.
 */
#ifndef MINIAUDIO_H
#define MINIAUDIO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int8_t ma_int8;
typedef uint8_t ma_uint8;
typedef int16_t ma_int16;
typedef uint16_t ma_uint16;
typedef int32_t ma_int32;
typedef uint32_t ma_uint32;
typedef int64_t ma_int64;
typedef uint64_t ma_uint64;
typedef ma_uint8 ma_bool8;
typedef ma_uint32 ma_bool32;
#define MA_TRUE 1
#define MA_FALSE 0

#define MA_MAX_DEVICE_NAME_LENGTH 255

typedef enum {
    MA_SUCCESS = 0,
    MA_ERROR = -1, /* a generic error */
    MA_INVALID_ARGS = -2,
    MA_INVALID_OPERATION = -3,
    MA_OUT_OF_MEMORY = -4,
    MA_OUT_OF_RANGE = -5,
    MA_ACCESS_DENIED = -6,
    MA_DOES_NOT_EXIST = -7,
    MA_ALREADY_EXISTS = -8,
    MA_TOO_MANY_OPEN_FILES = -9,
    MA_INVALID_FILE = -10,
    MA_TOO_BIG = -11,
    MA_PATH_TOO_LONG = -12,
    MA_NAME_TOO_LONG = -13,
    MA_NOT_DIRECTORY = -14,
    MA_IS_DIRECTORY = -15,
    MA_DIRECTORY_NOT_EMPTY = -16,
    MA_AT_END = -17,
    MA_NO_SPACE = -18,
    MA_BUSY = -19,
    MA_IO_ERROR = -20,
    MA_INTERRUPT = -21,
    MA_UNAVAILABLE = -22,
    MA_ALREADY_IN_USE = -23,
    MA_BAD_ADDRESS = -24,
    MA_BAD_SEEK = -25,
    MA_BAD_PIPE = -26,
    MA_DEADLOCK = -27,
    MA_TOO_MANY_LINKS = -28,
    MA_NOT_IMPLEMENTED = -29,
    MA_NO_MESSAGE = -30,
    MA_BAD_MESSAGE = -31,
    MA_NO_DATA_AVAILABLE = -32,
    MA_INVALID_DATA = -33,
    MA_TIMEOUT = -34,
    MA_NO_NETWORK = -35,
    MA_NOT_UNIQUE = -36,
    MA_NOT_SOCKET = -37,
    MA_NO_ADDRESS = -38,
    MA_BAD_PROTOCOL = -39,
    MA_PROTOCOL_UNAVAILABLE = -40,
    MA_PROTOCOL_NOT_SUPPORTED = -41,
    MA_PROTOCOL_FAMILY_NOT_SUPPORTED = -42,
    MA_ADDRESS_FAMILY_NOT_SUPPORTED = -43,
    MA_SOCKET_NOT_SUPPORTED = -44,
    MA_CONNECTION_RESET = -45,
    MA_ALREADY_CONNECTED = -46,
    MA_NOT_CONNECTED = -47,
    MA_CONNECTION_REFUSED = -48,
    MA_NO_HOST = -49,
    MA_IN_PROGRESS = -50,
    MA_CANCELLED = -51,
    MA_MEMORY_ALREADY_MAPPED = -52,

    /* General non-standard errors. */
    MA_CRC_MISMATCH = -100,

    /* Device and back-end errors. */
    MA_FORMAT_NOT_SUPPORTED = -200,
    MA_DEVICE_TYPE_NOT_SUPPORTED = -201,
    MA_SHARE_MODE_NOT_SUPPORTED = -202,
    MA_NO_BACKEND = -203,
    MA_NO_DEVICE = -204,
    MA_API_NOT_FOUND = -205,
    MA_INVALID_DEVICE_CONFIG = -206,
    MA_LOOP = -207,
    MA_BACKEND_NOT_ENABLED = -208,

    /* State errors. */
    MA_DEVICE_NOT_INITIALIZED = -300,
    MA_DEVICE_ALREADY_INITIALIZED = -301,
    MA_DEVICE_NOT_STARTED = -302,
    MA_DEVICE_NOT_STOPPED = -303,

    /* Operation errors. */
    MA_FAILED_TO_INIT_BACKEND = -400,
    MA_FAILED_TO_OPEN_BACKEND_DEVICE = -401,
    MA_FAILED_TO_START_BACKEND_DEVICE = -402,
    MA_FAILED_TO_STOP_BACKEND_DEVICE = -403
} ma_result;

typedef enum {
    ma_format_unknown = 0, /* on a device: the stand-in's default, f32 */
    ma_format_u8 = 1,
    ma_format_s16 = 2,
    ma_format_s24 = 3, /* packed, 3 bytes a sample */
    ma_format_s32 = 4,
    ma_format_f32 = 5,
    ma_format_count
} ma_format;

ma_uint32 ma_get_bytes_per_sample(ma_format format);
ma_uint32 ma_get_bytes_per_frame(ma_format format, ma_uint32 channels);

/* Only ma_backend_pulseaudio and ma_backend_alsa are built; the others exist for their names. */
typedef enum {
    ma_backend_wasapi,
    ma_backend_dsound,
    ma_backend_winmm,
    ma_backend_coreaudio,
    ma_backend_sndio,
    ma_backend_audio4,
    ma_backend_oss,
    ma_backend_pulseaudio,
    ma_backend_alsa,
    ma_backend_jack,
    ma_backend_aaudio,
    ma_backend_opensl,
    ma_backend_webaudio,
    ma_backend_custom,
    ma_backend_null
} ma_backend;

typedef enum {
    ma_device_type_playback = 1,
    ma_device_type_capture = 2,
    ma_device_type_duplex = ma_device_type_playback | ma_device_type_capture, /* not supported */
    ma_device_type_loopback = 4                                               /* not supported */
} ma_device_type;

typedef enum {
    ma_device_state_uninitialized = 0,
    ma_device_state_stopped = 1,
    ma_device_state_started = 2,
    ma_device_state_starting = 3,
    ma_device_state_stopping = 4
} ma_device_state;

/* A device's name and direction; compare ids with ma_device_id_equal(). */
typedef struct {
    ma_device_type type;
    char name[MA_MAX_DEVICE_NAME_LENGTH + 1];
} ma_device_id;

ma_bool32 ma_device_id_equal(const ma_device_id *pA, const ma_device_id *pB);

typedef struct {
    ma_device_id id;
    char name[MA_MAX_DEVICE_NAME_LENGTH + 1];
    ma_bool32 isDefault; /* the system's default device of its direction */
} ma_device_info;

typedef struct ma_context_backend ma_context_backend;

typedef struct {
    void *pUserData;
} ma_context_config;

ma_context_config ma_context_config_init(void);

typedef struct {
    ma_backend backend; /* the back-end in use */
    void *pUserData;
    /* The last enumeration, owned by the context: playback devices first, then capture. */
    ma_uint32 playbackDeviceInfoCount;
    ma_uint32 captureDeviceInfoCount;
    ma_device_info *pDeviceInfos;
    ma_context_backend *pBackend; /* stand-in internals */
} ma_context;

/*
 * backends: the back-ends to try in order, or NULL for the defaults (PulseAudio when it has a
 * device, else ALSA). pConfig may be NULL. MA_NO_BACKEND when none of them is usable.
 */
ma_result ma_context_init(const ma_backend backends[], ma_uint32 backendCount, const ma_context_config *pConfig,
                          ma_context *pContext);
ma_result ma_context_uninit(ma_context *pContext);

/*
 * Enumerates the devices anew. The arrays belong to the context and stay valid until the next
 * enumeration or ma_context_uninit(). Any of the output pointers may be NULL. MA_NO_BACKEND
 * when the context's back-end has gone (its sound server no longer answers).
 */
ma_result ma_context_get_devices(ma_context *pContext, ma_device_info **ppPlaybackDeviceInfos,
                                 ma_uint32 *pPlaybackDeviceCount, ma_device_info **ppCaptureDeviceInfos,
                                 ma_uint32 *pCaptureDeviceCount);

typedef struct ma_device ma_device;
typedef struct ma_device_backend ma_device_backend;

/*
 * Capture devices get pInput and a NULL pOutput; playback devices get pOutput, silenced unless
 * the config's noPreSilencedOutputBuffer is set, and a NULL pInput. frameCount is normally the
 * period size.
 */
typedef void (*ma_device_data_proc)(ma_device *pDevice, void *pOutput, const void *pInput, ma_uint32 frameCount);

typedef struct {
    const ma_device_id *pDeviceID; /* NULL: the default device */
    ma_format format;              /* ma_format_unknown: f32 */
    ma_uint32 channels;            /* 0: the device's channels, at most 2 */
} ma_device_config_stream;

typedef struct {
    ma_device_type deviceType;
    ma_uint32 sampleRate;               /* 0: the device's preferred rate */
    ma_uint32 periodSizeInFrames;       /* 0: periodSizeInMilliseconds decides */
    ma_uint32 periodSizeInMilliseconds; /* 0 (with periodSizeInFrames 0): 10 ms */
    ma_uint32 periods;                  /* 0: the back-end's choice */
    ma_bool8 noPreSilencedOutputBuffer;
    ma_device_data_proc dataCallback;
    void *pUserData;
    ma_device_config_stream playback;
    ma_device_config_stream capture;
} ma_device_config;

ma_device_config ma_device_config_init(ma_device_type deviceType);

typedef struct {
    ma_device_id id;
    char name[MA_MAX_DEVICE_NAME_LENGTH + 1];
    ma_format format;
    ma_uint32 channels;
    ma_uint32 internalPeriodSizeInFrames;
} ma_device_stream;

struct ma_device {
    ma_context *pContext; /* NULL when opened without a context */
    ma_device_type type;
    ma_uint32 sampleRate;
    ma_device_data_proc onData;
    void *pUserData;
    ma_device_stream playback;   /* set for playback devices */
    ma_device_stream capture;    /* set for capture devices */
    ma_device_backend *pBackend; /* stand-in internals */
};

/*
 * pContext may be NULL. On failure the device is left uninitialised: MA_NO_DEVICE when no device
 * has the id (or, without an id, the direction has no device at all), MA_NO_BACKEND when the
 * back-end has gone, MA_FORMAT_NOT_SUPPORTED for u8, MA_DEVICE_TYPE_NOT_SUPPORTED for duplex
 * and loopback, MA_INVALID_DEVICE_CONFIG or MA_FAILED_TO_OPEN_BACKEND_DEVICE when RtAudio
 * refuses the stream.
 */
ma_result ma_device_init(ma_context *pContext, const ma_device_config *pConfig, ma_device *pDevice);
/* Stops the device when it runs and releases it; harmless on an uninitialised device. */
void ma_device_uninit(ma_device *pDevice);
ma_result ma_device_start(ma_device *pDevice);
ma_result ma_device_stop(ma_device *pDevice);
ma_device_state ma_device_get_state(const ma_device *pDevice);
ma_bool32 ma_device_is_started(const ma_device *pDevice);

typedef enum {
    ma_waveform_type_sine,
    ma_waveform_type_square,
    ma_waveform_type_triangle,
    ma_waveform_type_sawtooth
} ma_waveform_type;

typedef struct {
    ma_format format; /* u8, s16, s32 or f32 */
    ma_uint32 channels;
    ma_uint32 sampleRate;
    ma_waveform_type type;
    double amplitude; /* fraction of full scale */
    double frequency; /* Hz */
} ma_waveform_config;

ma_waveform_config ma_waveform_config_init(ma_format format, ma_uint32 channels, ma_uint32 sampleRate,
                                           ma_waveform_type type, double amplitude, double frequency);

typedef struct {
    ma_waveform_config config;
    double advance; /* phase step per frame, in periods */
    double time;    /* phase of the next frame, in periods, in [0, 1) */
} ma_waveform;

ma_result ma_waveform_init(const ma_waveform_config *pConfig, ma_waveform *pWaveform);
void ma_waveform_uninit(ma_waveform *pWaveform);
/*
 * Writes frameCount interleaved frames (the same value on every channel) and advances the
 * phase; pFramesOut NULL only advances it. pFramesRead (may be NULL) receives frameCount.
 */
ma_result ma_waveform_read_pcm_frames(ma_waveform *pWaveform, void *pFramesOut, ma_uint64 frameCount,
                                      ma_uint64 *pFramesRead);

#ifdef __cplusplus
}
#endif

#endif /* MINIAUDIO_H */
