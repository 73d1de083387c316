/*
 * Turns a PNG file into a CompressedTexture2D that records only the resource path and the image's
 * width and height. The size comes from the header, read through libpng's simplified API.
 * PngHeader owns the png_image and frees it in its destructor, so each return path releases
 * libpng's state.
 */
#include "png_texture_loader.hpp"

#include <godot_cpp/core/error_macros.hpp>

#include <png.h>

#include <limits>

namespace godot::standin {

namespace {

// The header of a PNG file through libpng's simplified reader, which reports failures in the
// image record instead of jumping out of our frames.
class PngHeader {
public:
	explicit PngHeader(const std::filesystem::path &p_file) {
		// The simplified API needs the version set before reading begins; a nonzero return means
		// the header was read.
		image.version = PNG_IMAGE_VERSION;
		readable = png_image_begin_read_from_file(&image, p_file.c_str()) != 0;
	}
	~PngHeader() { png_image_free(&image); }
	PngHeader(const PngHeader &) = delete;
	PngHeader &operator=(const PngHeader &) = delete;

	bool is_readable() const { return readable; }
	const char *failure() const { return image.message; }
	png_uint_32 width() const { return image.width; }
	png_uint_32 height() const { return image.height; }

private:
	// Zero-initialized, so freeing it is harmless even if the read failed.
	png_image image{};
	bool readable = false;
};

} // namespace

Ref<CompressedTexture2D> load_png_texture(const std::string &p_path, const std::filesystem::path &p_file) {
	const PngHeader header(p_file);
	// Sizes above the int32_t maximum would not fit the texture's int32_t fields, so they are
	// refused like unreadable files.
	constexpr png_uint_32 max_size = std::numeric_limits<int32_t>::max();
	if (!header.is_readable() || header.width() > max_size || header.height() > max_size) {
		ERR_PRINT(("Failed loading resource: " + p_path +
				". Make sure resources have been imported by opening the project in the editor at least once.")
						  .c_str());
		return Ref<CompressedTexture2D>();
	}
	Ref<CompressedTexture2D> texture;
	texture.instantiate();
	texture->_standin_set_image(String::utf8(p_path.c_str()), static_cast<int32_t>(header.width()),
			static_cast<int32_t>(header.height()));
	return texture;
}

} // namespace godot::standin
