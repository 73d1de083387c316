// Writes the fuzzers' seed corpus: one real message per union tag of each schema, into
// <directory>/sync_message and <directory>/incoming_message. Old contents are removed first,
// so inputs a previous run added do not pile up.
#include "sample_messages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Names the file after the tag's integer value, so each tag maps to one file and trunc makes a
// repeated write replace it. A failed stream write is turned into a filesystem_error, which main
// catches and reports.
void write_seed(const std::filesystem::path &directory, int tag, const wire_samples::Bytes &bytes) {
    const std::filesystem::path file = directory / ("tag_" + std::to_string(tag) + ".bin");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::filesystem::filesystem_error("cannot write seed", file, std::make_error_code(std::errc::io_error));
    }
}

// remove_all on a missing directory removes nothing, so a first run works too; create_directories
// also creates the root when it does not exist.
std::filesystem::path fresh_directory(const std::filesystem::path &directory) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus directory>\n";
        return EXIT_FAILURE;
    }
    try {
        const std::filesystem::path root(argv[1]);
        const auto sync_directory = fresh_directory(root / "sync_message");
        // EnumValues lists every tag of the schema, so a tag added to the schema gets a seed with
        // no change here; NONE is skipped.
        for (const flatsync::SYNC_MESSAGE_TYPE tag : flatsync::EnumValuesSYNC_MESSAGE_TYPE()) {
            if (tag != flatsync::SYNC_MESSAGE_TYPE_NONE) {
                write_seed(sync_directory, tag, wire_samples::build_sync_message(tag));
            }
        }
        const auto game_directory = fresh_directory(root / "incoming_message");
        for (const flatice::GAME_MESSAGE_TYPE tag : flatice::EnumValuesGAME_MESSAGE_TYPE()) {
            if (tag != flatice::GAME_MESSAGE_TYPE_NONE) {
                write_seed(game_directory, tag, wire_samples::build_game_message(tag));
            }
        }
    } catch (const std::exception &error) {
        // Any exception from the filesystem calls or the message builders ends the run with
        // failure, leaving whatever was already written in place.
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
