// What the API answers without any sound server: argument checks and device ids.
#include <miniaudio.h>

#include <gtest/gtest.h>

#include <cstring>

// The C source returns 3 when the header's types and calls work from C: 1 capture channel, plus 1
// tone channel, plus 1 for the id equal to itself.
extern "C" int miniaudio_c_header_check(void);

namespace {

// The whole id is zero-filled first, so the bytes after the name are zero and every comparison
// sees known contents.
ma_device_id id_of(ma_device_type type, const char *name) {
    ma_device_id id;
    std::memset(&id, 0, sizeof id);
    id.type = type;
    std::strncpy(id.name, name, MA_MAX_DEVICE_NAME_LENGTH);
    return id;
}

TEST(ApiContractTest, HeaderCompilesAsC) {
    EXPECT_EQ(miniaudio_c_header_check(), 3);
}

TEST(ApiContractTest, DeviceIdsAreEqualByNameAndDirection) {
    const ma_device_id sink = id_of(ma_device_type_playback, "CI_Null_Sink");
    ma_device_id sink_with_trailing_bytes = sink;
    // The 'x' sits after the name's terminator, and the next check expects it to be ignored: ids
    // compare their names as strings up to the terminator.
    sink_with_trailing_bytes.name[MA_MAX_DEVICE_NAME_LENGTH - 1] = 'x';
    const ma_device_id same_name_capture = id_of(ma_device_type_capture, "CI_Null_Sink");
    const ma_device_id other_name = id_of(ma_device_type_playback, "CI_Null_Sink_2");

    EXPECT_TRUE(ma_device_id_equal(&sink, &sink));
    EXPECT_TRUE(ma_device_id_equal(&sink, &sink_with_trailing_bytes));
    EXPECT_FALSE(ma_device_id_equal(&sink, &same_name_capture));
    EXPECT_FALSE(ma_device_id_equal(&sink, &other_name));
    // A null on either side gives false instead of an error.
    EXPECT_FALSE(ma_device_id_equal(&sink, nullptr));
}

void ignore_data(ma_device *, void *, const void *, ma_uint32) {}

TEST(ApiContractTest, NullArgumentsAreRefused) {
    ma_context context;
    ma_device device;
    const ma_device_config config = ma_device_config_init(ma_device_type_playback);
    const ma_backend backends[] = {ma_backend_alsa};

    // A null context pointer is refused. A null backend list with a nonzero count is refused
    // rather than read.
    EXPECT_EQ(ma_context_init(nullptr, 0, nullptr, nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_context_init(nullptr, 1, nullptr, &context), MA_INVALID_ARGS);
    EXPECT_EQ(ma_context_init(backends, 1, nullptr, nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_context_uninit(nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_device_init(nullptr, nullptr, &device), MA_INVALID_ARGS);
    EXPECT_EQ(ma_device_init(nullptr, &config, nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_device_start(nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_device_stop(nullptr), MA_INVALID_ARGS);
    // For a null device, the state query answers "uninitialised" instead of returning an error
    // code.
    EXPECT_EQ(ma_device_get_state(nullptr), ma_device_state_uninitialized);
    ma_device_uninit(nullptr);
}

TEST(ApiContractTest, AContextThatIsNotInitialisedListsNothingAndOpensNothing) {
    ma_context context;
    // An all-zero context stands for one that was never initialised.
    std::memset(&context, 0, sizeof context);
    ma_device_config config = ma_device_config_init(ma_device_type_playback);
    // The callback is set so that the refusal below comes from the context, not from a missing
    // data callback.
    config.dataCallback = ignore_data;
    ma_device device;
    ma_uint32 count = 7;

    EXPECT_EQ(ma_context_get_devices(&context, nullptr, &count, nullptr, nullptr), MA_INVALID_ARGS);
    // The sentinel 7 shows that a refused enumeration leaves the caller's count untouched.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(ma_device_init(&context, &config, &device), MA_INVALID_ARGS);
    // The device was declared without initialisation, so this shows that a refused init still
    // leaves it reading as uninitialised.
    EXPECT_EQ(ma_device_get_state(&device), ma_device_state_uninitialized);
}

// A device left by a failed ma_device_init is all zero: every operation refuses it harmlessly.
TEST(ApiContractTest, AnUninitialisedDeviceRefusesToStartAndStop) {
    ma_device device;
    std::memset(&device, 0, sizeof device);

    EXPECT_EQ(ma_device_start(&device), MA_DEVICE_NOT_INITIALIZED);
    EXPECT_EQ(ma_device_stop(&device), MA_DEVICE_NOT_INITIALIZED);
    EXPECT_EQ(ma_device_get_state(&device), ma_device_state_uninitialized);
    EXPECT_FALSE(ma_device_is_started(&device));
    // Uninit on an all-zero device must simply return.
    ma_device_uninit(&device);
}

} // namespace
