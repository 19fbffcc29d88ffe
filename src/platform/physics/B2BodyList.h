#pragma once
// Box2D walks its whole list of bodies four times a step: to clear island flags, to seed
// islands, to sync fixtures that moved, and before the time-of-impact pass to clear island
// flags and sweep times again. A static body that has no contact gains nothing from any of
// them: its island flag is already clear, its sweep time is already 0, it seeds no island
// and has nothing to sync. Such a body may leave the list, and as long as it is back before
// it gains a contact, every step computes exactly what it would with the body listed. Its
// fixtures stay in the broad phase the whole time, so the tree, the proxy ids and the pairs
// found are untouched; only the walk gets shorter.
class b2Body;
class b2World;

namespace engine::b2list {

// A static body with no contact, whose island flag is clear and whose sweep starts at 0.
bool idle(const b2Body& body);
// The same for a body of any kind that is asleep and not dynamic: Box2D's walks do nothing
// for it either (it seeds no island, and was in none).
bool idleAsleep(const b2Body& body);
// Takes the body out of the world's list of bodies (it must be in it).
void unlink(b2World& world, b2Body& body);
// Puts it back at the head of the list, where Box2D puts a new body.
void link(b2World& world, b2Body& body);

} // namespace engine::b2list
