/*
 * Rewrites a value for one scene instance: each local-to-scene resource is replaced by one copy
 * per original, and arrays and dictionaries, keys included, are rebuilt with their contents
 * rewritten the same way.
 */
#include "local_scene_resources.hpp"

namespace godot::standin {

Variant LocalSceneResources::localize(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> resource(p_value);
			// Null references and resources shared between instances are returned unchanged.
			if (resource.is_null() || !resource->is_local_to_scene()) {
				return p_value;
			}
			// Keyed by the original's address, so the second time a resource appears it gets the
			// copy made the first time.
			auto [copy, added] = copies.try_emplace(resource.ptr());
			if (added) {
				copy->second = resource->duplicate();
			}
			return Variant(copy->second);
		}
		case Variant::ARRAY: {
			const Array items = static_cast<Array>(p_value);
			// A new container is filled, so the input value's own items are only read.
			Array localized;
			for (int64_t i = 0; i < items.size(); ++i) {
				localized.push_back(localize(items[i]));
			}
			return Variant(localized);
		}
		case Variant::DICTIONARY: {
			const Dictionary entries = static_cast<Dictionary>(p_value);
			const Array keys = entries.keys();
			Dictionary localized;
			for (int64_t i = 0; i < keys.size(); ++i) {
				localized[localize(keys[i])] = localize(entries[keys[i]]);
			}
			return Variant(localized);
		}
		default:
			return p_value;
	}
}

} // namespace godot::standin
