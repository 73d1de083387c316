/*
 * Converts a parsed scene document into a SceneDescription in one pass over its sections, in file
 * order. External resources are loaded and sub-resources created as soon as their sections are
 * read, and they are kept by id. As a result, a value can only name resources from earlier
 * sections. Node values are converted immediately through SceneValueConverter over those two maps.
 * Most faults are reported with file and line and skip one entry, attribute or node; those that
 * make the engine refuse the scene end the read with nullopt.
 */
#include "text_scene_reader.hpp"

#include "../core/core_internal.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <text_format/writer.hpp>

namespace godot::standin {

namespace {

constexpr std::string_view metadata_prefix = "metadata/";

String to_string(const std::string &p_utf8) {
	return String::utf8(p_utf8.c_str(), static_cast<int64_t>(p_utf8.size()));
}

const std::string *string_attribute(const text::Section &p_section, std::string_view p_key) {
	const text::Value *value = p_section.attribute(p_key);
	return value != nullptr ? value->get_if<std::string>() : nullptr;
}

} // namespace

std::optional<SceneDescription> TextSceneReader::read(const text::Document &p_document) {
	const auto &sections = p_document.sections;
	if (sections.empty() || sections.front().tag != "gd_scene") {
		report(sections.empty() ? 1 : sections.front().line, "Not a scene file: expected a [gd_scene] header.");
		return std::nullopt;
	}
	SceneDescription description;
	description.path = scene_path;
	for (size_t i = 1; i < sections.size(); ++i) {
		const text::Section &section = sections[i];
		if (section.tag == "ext_resource") {
			if (!read_external_resource(section)) {
				return std::nullopt;
			}
		} else if (section.tag == "sub_resource") {
			if (!read_sub_resource(section)) {
				return std::nullopt;
			}
		} else if (section.tag == "node") {
			if (!read_node(section, description)) {
				return std::nullopt;
			}
		} else {
			report(section.line, "Unsupported section [" + section.tag + "], skipped.");
		}
	}
	// This is also reached when every [node] section was skipped.
	if (description.nodes.empty()) {
		report(sections.front().line, "The scene has no root node.");
		return std::nullopt;
	}
	return description;
}

bool TextSceneReader::read_external_resource(const text::Section &p_section) {
	const std::string *id = string_attribute(p_section, "id");
	const std::string *path = string_attribute(p_section, "path");
	// An id or path that is missing, or is not a string, ends the read.
	if (id == nullptr || path == nullptr) {
		report(p_section.line, "An [ext_resource] needs a string \"id\" and \"path\".");
		return false;
	}
	const std::string *type = string_attribute(p_section, "type");
	const std::string dependency = resolve_dependency_path(*path);
	Ref<Resource> resource = ResourceLoader::get_singleton()->load(to_string(dependency),
			type != nullptr ? to_string(*type) : String(), dependency_cache_mode);
	if (resource.is_null()) {
		report(p_section.line, "Failed to load the external resource \"" + dependency + "\".");
		return false;
	}
	// A repeated id replaces the earlier resource for the sections that follow.
	external_resources.insert_or_assign(*id, resource);
	return true;
}

bool TextSceneReader::read_sub_resource(const text::Section &p_section) {
	const std::string *type = string_attribute(p_section, "type");
	const std::string *id = string_attribute(p_section, "id");
	if (type == nullptr || id == nullptr) {
		// The engine's words, which name the external resource tag here too.
		report(p_section.line, std::string("Parse Error: Missing '") + (type == nullptr ? "type" : "id") + "' in external resource tag");
		return false;
	}
	const StringName type_name(to_string(*type));
	// An unknown class and a class that cannot be instantiated both end up as a null object.
	Object *object = ClassDB::class_exists(type_name) ? ClassDB::instantiate(type_name) : nullptr;
	if (object == nullptr) {
		ERR_PRINT(("Cannot get class '" + *type + "'.").c_str());
		report(p_section.line, "Parse Error: Can't create sub resource of type '" + *type + "'");
		return false;
	}
	// The Ref stays null when the object is not a Resource; nothing then owns the object, so it is
	// freed by hand.
	Ref<Resource> resource(object);
	if (resource.is_null()) {
		memdelete(object);
		report(p_section.line, "Parse Error: Can't create sub resource of type '" + *type + "' as it's not a resource type");
		return false;
	}
	// This is the class of the object actually made, and it is used to look up property setters.
	const StringName class_name = resource->get_class();
	const SceneValueConverter converter(external_resources, sub_resources);
	for (const text::Entry &entry : p_section.entries) {
		// This check runs before conversion, so a reference to a sub-resource from a later section
		// ends the read.
		if (!check_sub_resources(entry)) {
			return false;
		}
		const std::string_view key(entry.key);
		const bool is_metadata = key.starts_with(metadata_prefix);
		// Like the engine, a property the class does not have goes to the class's own _set (an
		// animation's track lines), which drops what it does not know without a word.
		const bool is_listed = is_metadata || !find_property_access(class_name, StringName(to_string(entry.key))).setter.is_empty();
		std::string reason;
		std::optional<Variant> value = converter.convert(entry.value, &reason);
		// An unlisted key is set only when its value converts; a failed conversion is dropped
		// without a report.
		if (!is_listed) {
			if (value) {
				resource->set(StringName(to_string(entry.key)), *value);
			}
			continue;
		}
		if (!value) {
			report(entry.line, "Sub-resource \"" + *id + "\", property \"" + entry.key + "\": " + reason + ", skipped.");
		} else if (is_metadata) {
			// The prefix is stripped, so metadata/tag becomes the meta name tag.
			resource->set_meta(StringName(to_string(entry.key.substr(metadata_prefix.size()))), *value);
		} else {
			resource->set(StringName(to_string(entry.key)), *value);
		}
	}
	resource->set_path(to_string(scene_path + "::" + *id));
	// The resource is registered only after its own values are set, so a reference to its own id
	// fails the check above.
	sub_resources.insert_or_assign(*id, resource);
	return true;
}

bool TextSceneReader::read_node(const text::Section &p_section, SceneDescription &r_description) {
	SceneNodeDescription node;
	node.line = p_section.line;
	const std::string *name = string_attribute(p_section, "name");
	// A missing or empty name skips the node, but the read goes on.
	if (name == nullptr || name->empty()) {
		report(p_section.line, "A [node] without a name, skipped.");
		return true;
	}
	node.name = *name;
	read_node_attributes(p_section, node);
	const bool is_root = node.parent.empty();
	// The first kept node must be the root, and no later node may be one: a first node with a
	// parent, or a second node without one, is skipped.
	if (is_root != r_description.nodes.empty()) {
		report(p_section.line, is_root ? "A second root node \"" + node.name + "\", skipped." : "Node \"" + node.name + "\" comes before the root node, skipped.");
		return true;
	}
	// Such a root is skipped; with no other root, every later node is then skipped as coming
	// before the root.
	if (is_root && node.type.empty() && node.instance.is_null()) {
		report(p_section.line, "The root node \"" + node.name + "\" has neither a type nor an instance.");
		return true;
	}
	// Only an entry naming an unknown sub-resource makes this fail.
	if (!read_node_entries(p_section, node)) {
		return false;
	}
	r_description.nodes.push_back(std::move(node));
	return true;
}

void TextSceneReader::read_node_attributes(const text::Section &p_section, SceneNodeDescription &r_node) {
	const SceneValueConverter converter(external_resources, sub_resources);
	for (const text::Entry &attribute : p_section.attributes) {
		const std::string *text_value = attribute.value.get_if<std::string>();
		if (attribute.key == "name") {
			continue;
		}
		// A type or parent that is not a string falls through to the unsupported-attribute report
		// below.
		if ((attribute.key == "type" || attribute.key == "parent") && text_value != nullptr) {
			(attribute.key == "type" ? r_node.type : r_node.parent) = *text_value;
		} else if (attribute.key == "instance") {
			std::string reason;
			// Only ExtResource references can name an instance; a SubResource here gives a reason
			// and a null instance.
			Ref<Resource> resource = converter.external_resource(attribute.value, &reason);
			r_node.instance = resource;
			// The assignment leaves the instance null when the resource is not a PackedScene, and
			// this check tells that case apart from a failed lookup.
			if (resource.is_valid() && r_node.instance.is_null()) {
				reason = "the instanced resource \"" + std::string(resource->get_path().utf8().get_data()) +
						"\" is not a PackedScene";
			}
			// The node is still kept. If it also has no type, it becomes an override of an
			// existing node, or it is skipped if it is the root.
			if (r_node.instance.is_null()) {
				report(p_section.line, "Node \"" + r_node.name + "\": " + reason + ".");
			}
		} else {
			report(p_section.line, "Node \"" + r_node.name + "\": unsupported attribute " + attribute.key + "=" + text::write_value(attribute.value) + ", skipped.");
		}
	}
}

bool TextSceneReader::read_node_entries(const text::Section &p_section, SceneNodeDescription &r_node) {
	const SceneValueConverter converter(external_resources, sub_resources);
	for (const text::Entry &entry : p_section.entries) {
		if (!check_sub_resources(entry)) {
			return false;
		}
		const std::string_view key(entry.key);
		if (key == "script") {
			report(entry.line, "Node \"" + r_node.name + "\": scripts are not supported, skipped.");
			continue;
		}
		std::string reason;
		std::optional<Variant> value = converter.convert(entry.value, &reason);
		if (!value) {
			report(entry.line, "Node \"" + r_node.name + "\", property \"" + entry.key + "\": " + reason + ", skipped.");
			continue;
		}
		// Metadata and properties each keep file order.
		if (key.starts_with(metadata_prefix)) {
			r_node.metadata.emplace_back(StringName(to_string(entry.key.substr(metadata_prefix.size()))), std::move(*value));
		} else {
			r_node.properties.emplace_back(StringName(to_string(entry.key)), std::move(*value));
		}
	}
	return true;
}

bool TextSceneReader::check_sub_resources(const text::Entry &p_entry) const {
	if (!find_unknown_sub_resource(p_entry.value, sub_resources)) {
		return true;
	}
	// What the engine prints: its id check fails without a reason of its own.
	ERR_PRINT("Condition \"!int_resources.has(id)\" is true. Returning: ERR_INVALID_PARAMETER");
	report(p_entry.line, "Parse Error: ");
	return false;
}

std::string TextSceneReader::resolve_dependency_path(const std::string &p_path) const {
	if (p_path.find("://") != std::string::npos || p_path.starts_with('/')) {
		return p_path;
	}
	// Relative to the scene's own folder.
	return scene_path.substr(0, scene_path.rfind('/') + 1) + p_path;
}

void TextSceneReader::report(int p_line, const std::string &p_message) const {
	ERR_PRINT((scene_path + ":" + std::to_string(p_line) + " - " + p_message).c_str());
}

} // namespace godot::standin
