/*
 * Implements the motion test for one character over Bullet. move() first calls recover() to push
 * the mover out of anything within the margin, then sweep() casts each convex part along the
 * motion and keeps the earliest hit. move() then backs off along the motion so the stop lies
 * margin short of that hit, measured along the hit normal. recover() moves the mover's Bullet
 * collision object while it tests, and move() ends by setting the mover's transform. The two
 * Bullet callbacks share one filter, so recovery and sweeping ignore the same objects.
 */
#include "character_motion.hpp"

#include "bullet_math.hpp"
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace godot::standin {

namespace {

// The engine pushes a character out in a few small passes; each pass here resolves every
// contact it finds.
constexpr int RECOVERY_PASSES = 4;
// If a pass's combined push is shorter than this, recovery ends early because the shapes are
// already clear.
constexpr float RECOVERY_MIN_STEP = 1e-5f;
// Below this share of the margin along the normal, a grazing hit stops the move instead of
// backing off far along it.
constexpr float MIN_APPROACH = 0.05f;

// Filter shared by both callbacks. It rejects proxies with no PhysicsObject behind them, the mover
// itself, and anything motion_hits turns down, such as areas or objects outside the mover's mask.
bool hits(const PhysicsObject &p_mover, const btBroadphaseProxy *p_proxy) {
	const PhysicsObject *other = PhysicsObject::from_bullet(static_cast<const btCollisionObject *>(p_proxy->m_clientObject));
	return other != nullptr && other != &p_mover && motion_hits(p_mover.get_filter(), other->get_filter());
}

struct PenetrationCallback : public btCollisionWorld::ContactResultCallback {
	struct Contact {
		Vector3 normal; // toward the mover
		float depth = 0; // how far inside the margin
	};

	PenetrationCallback(const PhysicsObject &p_mover, float p_margin) :
			mover(p_mover), margin(p_margin) {
		// Bullet reports points up to the margin apart, not just real overlaps, so a shape resting
		// inside the margin still produces a contact.
		m_closestDistanceThreshold = p_margin;
	}

	bool needsCollision(btBroadphaseProxy *p_proxy) const override {
		return hits(mover, p_proxy);
	}

	btScalar addSingleResult(btManifoldPoint &p_point, const btCollisionObjectWrapper *p_first, int, int,
			const btCollisionObjectWrapper *, int, int) override {
		// Bullet's normal points from the second object toward the first.
		const bool mover_first = p_first->getCollisionObject() == mover.get_collision_object();
		// The sign flip makes the normal point toward the mover whichever side of the pair Bullet
		// put it on.
		const Vector3 normal = from_bullet(p_point.m_normalWorldOnB) * (mover_first ? 1.0f : -1.0f);
		// Depth is measured against the margin. With margin 0.04, a distance of -0.01 gives depth
		// 0.05. A distance of 0.06 gives -0.02 and is dropped.
		const float depth = margin - p_point.getDistance();
		if (depth > 0) {
			contacts.push_back(Contact{ normal, depth });
		}
		return 0;
	}

	const PhysicsObject &mover;
	float margin;
	std::vector<Contact> contacts;
};

struct SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
	SweepCallback(const PhysicsObject &p_mover, const btVector3 &p_from, const btVector3 &p_to) :
			ClosestConvexResultCallback(p_from, p_to), mover(p_mover) {}

	bool needsCollision(btBroadphaseProxy *p_proxy) const override {
		return hits(mover, p_proxy);
	}

	const PhysicsObject &mover;
};

} // namespace

CharacterMotion::CharacterMotion(PhysicsWorld &p_world, PhysicsObject &p_mover, float p_margin) :
		world(p_world), mover(p_mover), margin(p_margin) {}

// Runs up to RECOVERY_PASSES passes from p_transform offset by the running total. Each pass
// re-tests contacts at the new position, so pushes that cause fresh overlaps are found on the next
// pass. The return value is the summed offset, not a new transform.
Vector3 CharacterMotion::recover(const Transform3D &p_transform) {
	Vector3 total;
	btCollisionObject *object = mover.get_collision_object();
	for (int pass = 0; pass < RECOVERY_PASSES; ++pass) {
		object->setWorldTransform(mover.to_bullet_transform(Transform3D(p_transform.basis, p_transform.origin + total)));
		PenetrationCallback callback(mover, margin);
		world.get_bullet_world().contactTest(object, callback);
		Vector3 step;
		for (const PenetrationCallback::Contact &contact : callback.contacts) {
			// Counts only the push still missing along this normal. For two contacts with the same
			// normal and depths 0.03 and 0.05, the step becomes 0.03n and then grows by 0.02 to
			// 0.05n rather than 0.08n.
			const float needed = contact.depth - step.dot(contact.normal);
			if (needed > 0) {
				step += contact.normal * needed;
			}
		}
		if (step.length() < RECOVERY_MIN_STEP) {
			break;
		}
		total += step;
	}
	return total;
}

// Each part keeps its rotation and moves only by p_motion. A hit is kept only when it comes
// earlier than r_fraction, so the earliest hit across all parts wins. If nothing is hit,
// r_fraction stays 1 and the result is empty.
std::optional<CharacterMotion::Hit> CharacterMotion::sweep(const Transform3D &p_transform, const Vector3 &p_motion, float &r_fraction) {
	std::optional<Hit> nearest;
	r_fraction = 1.0f;
	for (const PhysicsObject::ConvexPart &part : mover.get_convex_parts()) {
		const btTransform from = to_bullet(p_transform * part.transform);
		btTransform to = from;
		to.setOrigin(from.getOrigin() + to_bullet(p_motion));
		SweepCallback callback(mover, from.getOrigin(), to.getOrigin());
		world.get_bullet_world().convexSweepTest(part.shape, from, to, callback);
		// Skips parts that hit nothing or hit no sooner than a part already checked.
		if (!callback.hasHit() || callback.m_closestHitFraction >= r_fraction) {
			continue;
		}
		Vector3 normal = from_bullet(callback.m_hitNormalWorld).normalized();
		// The normal is turned to oppose the motion, so it points back toward the mover as
		// Hit::normal expects.
		if (normal.dot(p_motion) > 0) {
			normal = -normal;
		}
		const PhysicsObject *other = PhysicsObject::from_bullet(callback.m_hitCollisionObject);
		r_fraction = callback.m_closestHitFraction;
		// A collider without a PhysicsObject gets a default ObjectID. The shape index is always 0.
		nearest = Hit{ from_bullet(callback.m_hitPointWorld), normal, other != nullptr ? other->get_owner_id() : ObjectID(), 0 };
	}
	return nearest;
}

CharacterMotion::Result CharacterMotion::move(Transform3D &r_transform, const Vector3 &p_motion) {
	Result result;
	const Vector3 recovery = recover(r_transform);
	r_transform.origin += recovery;
	Vector3 travel = p_motion;
	// Zero motion skips the sweep, so the result has no hit and the travel is zero apart from
	// recovery.
	if (p_motion.length_squared() > 0) {
		float fraction = 1.0f;
		result.hit = sweep(r_transform, p_motion, fraction);
		if (result.hit) {
			const float length = p_motion.length();
			const Vector3 direction = p_motion / length;
			// The approach value is the cosine between the motion and the surface. Backing off
			// margin/approach leaves a gap of margin along the normal. Example: length 2, fraction
			// 0.5, margin 0.04. Head-on, travel is 1 - 0.04 = 0.96. At a cosine of 0.01 the clamp
			// to 0.05 limits the back-off to 0.8, giving travel 0.2. A larger back-off clamps
			// travel to 0.
			const float approach = std::max(-direction.dot(result.hit->normal), MIN_APPROACH);
			travel = direction * std::max(0.0f, fraction * length - margin / approach);
		}
	}
	r_transform.origin += travel;
	// Writes the final place into the mover, which includes recovery.
	mover.set_transform(r_transform);
	// Travel includes recovery, but the remainder covers only the requested motion that was not
	// made.
	result.travel = recovery + travel;
	result.remainder = p_motion - travel;
	return result;
}

} // namespace godot::standin
