/*
 * Turns JSON text into animation clips and, when the root has a "states" key, a state machine that
 * uses them. Each reading method fills one kind of object and returns false at the first problem,
 * with the message left in the reader's error, and fromJson then drops the half-built asset. The
 * order matters: clips come first, then parameters, then the names of all states, and only then
 * the states, because states look up clips, conditions look up parameters and transitions look up
 * state names.
 */
#include "platform/anim/AnimationAsset.h"

#include "platform/assets/AssetLoader.h"

#include "platform/core/JsonReader.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {
using nlohmann::json;

class Reader : public JsonReader {
public:
    // `lastTime` is only ever raised here. The caller passes the same variable for each curve of a
    // clip, so it ends up as the latest key time over them all.
    bool curve(const json& j, const std::string& at, AnimationClip::Curve& c, float& lastTime) {
        if (!object(j, at) || !text(j, "path", at, c.path, false) || !text(j, "property", at, c.property, true))
            return false;
        bool ok = true;
        const json* keys = array(j, "keys", at, ok);
        if (!ok) return false;
        // A missing list and an empty one are both refused, so a curve that was read has a key to
        // sample.
        if (!keys || keys->empty()) return fail(at + "/keys", "a curve needs at least one key");
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const std::string kat = at + "/keys/" + std::to_string(i);
            const json& k = (*keys)[i];
            const json* t = nullptr;
            const json* v = nullptr;
            // Both forms give the same key: [0.5, 3] and {"time": 0.5, "value": 3}.
            if (k.is_array() && k.size() == 2) {
                t = &k[0];
                v = &k[1];
            } else if (k.is_object() && k.contains("time") && k.contains("value")) {
                t = &k["time"];
                v = &k["value"];
            } else {
                return fail(kat, "expected [time, value] or {\"time\", \"value\"}");
            }
            if (!t->is_number()) return fail(kat, "the time must be a number");
            float time = t->get<float>();
            if (time < 0) return fail(kat, "negative time");
            bool isString = v->is_string();
            if (!isString && !v->is_number() && !v->is_boolean())
                return fail(kat, std::string("the value must be a number, true/false or a string, got ") + v->type_name());
            // The first key decides the kind of the curve. If it was a string, `strings` is no
            // longer empty and each later key must be a string too; otherwise each must be a
            // number or a boolean.
            if (i > 0 && isString != !c.strings.empty()) return fail(kat, "a curve mixes strings and numbers");
            // Booleans are stored as 1 and 0, so an on/off property shares the list of floats and
            // may even mix with numbers.
            if (isString) c.strings.push_back({time, v->get<std::string>()});
            else c.floats.push_back({time, v->is_boolean() ? (v->get<bool>() ? 1.0f : 0.0f) : v->get<float>()});
            lastTime = std::max(lastTime, time);
        }
        // Keys may stand in any order in the file. The stable sort keeps keys of equal time in
        // file order, and one of the two lists is empty here.
        std::stable_sort(c.floats.begin(), c.floats.end(), [](auto& a, auto& b) { return a.time < b.time; });
        std::stable_sort(c.strings.begin(), c.strings.end(), [](auto& a, auto& b) { return a.time < b.time; });
        return true;
    }

    bool clip(const json& j, const std::string& at, AnimationClip& c) {
        if (!object(j, at)) return false;
        // Stays at -1 when the file gives no length; a negative length in the file is treated the
        // same way.
        float length = -1;
        if (!number(j, "length", at, length) || !flag(j, "loop", at, c.loop)) return false;
        float last = 0;
        bool ok = true;
        if (const json* curves = array(j, "curves", at, ok))
            for (std::size_t i = 0; i < curves->size(); ++i) {
                AnimationClip::Curve cv;
                if (!curve((*curves)[i], at + "/curves/" + std::to_string(i), cv, last)) return false;
                c.curves.push_back(std::move(cv));
            }
        if (!ok) return false;
        if (const json* events = array(j, "events", at, ok))
            for (std::size_t i = 0; i < events->size(); ++i) {
                const std::string eat = at + "/events/" + std::to_string(i);
                const json& e = (*events)[i];
                AnimationClip::Event ev{0, {}};
                if (!object(e, eat) || !number(e, "time", eat, ev.time) || !text(e, "function", eat, ev.function, true))
                    return false;
                if (ev.time < 0) return fail(eat + "/time", "negative time");
                // Events count towards the end of the clip as keys do, so a derived length is
                // never shorter than the last event.
                last = std::max(last, ev.time);
                c.events.push_back(std::move(ev));
            }
        if (!ok) return false;
        // Events at the same time keep the order they have in the file.
        std::stable_sort(c.events.begin(), c.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        // With the last key at 0.8 and an event at 1.2, a clip without a length gets 1.2, a given
        // length of 2 stands, and a given length of 1 is refused.
        if (length >= 0 && length < last) return fail(at + "/length", "shorter than its last key or event");
        c.length = length >= 0 ? length : last;
        return true;
    }

    // Needs the controller's parameters to be filled already, since both the name and the fitting
    // mode are checked against them.
    bool condition(const json& j, const std::string& at, AnimatorController::Condition& c,
                   const AnimatorController& ctl) {
        std::string mode;
        if (!object(j, at) || !text(j, "parameter", at, c.parameter, true) || !text(j, "mode", at, mode, true) ||
            !number(j, "threshold", at, c.threshold))
            return false;
        const auto* p = ctl.findParameter(c.parameter);
        if (!p) return fail(at + "/parameter", "no parameter \"" + c.parameter + "\"");
        using M = AnimatorConditionMode;
        using T = AnimatorParameterType;
        if (mode == "If") c.mode = M::If;
        else if (mode == "IfNot") c.mode = M::IfNot;
        else if (mode == "Greater") c.mode = M::Greater;
        else if (mode == "Less") c.mode = M::Less;
        else if (mode == "Equals") c.mode = M::Equals;
        else if (mode == "NotEqual") c.mode = M::NotEqual;
        else return fail(at + "/mode", "unknown mode \"" + mode + "\" (If, IfNot, Greater, Less, Equals, NotEqual)");
        // If and IfNot take a Bool or a Trigger, Greater and Less take an Int or a Float, and
        // Equals and NotEqual take an Int alone. So Equals on a Float parameter fails the load.
        bool boolish = p->type == T::Bool || p->type == T::Trigger;
        bool fits = (c.mode == M::If || c.mode == M::IfNot) ? boolish
                  : (c.mode == M::Greater || c.mode == M::Less) ? !boolish
                  : p->type == T::Int;
        if (!fits) return fail(at + "/mode", "\"" + mode + "\" does not apply to the parameter \"" + c.parameter + "\"");
        return true;
    }

    bool transition(const json& j, const std::string& at, AnimatorController::Transition& t,
                    const AnimatorController& ctl, const std::set<std::string>& stateNames, bool anyState) {
        if (!object(j, at) || !text(j, "to", at, t.to, true) || !flag(j, "hasExitTime", at, t.hasExitTime) ||
            !number(j, "exitTime", at, t.exitTime) || !number(j, "duration", at, t.duration))
            return false;
        // The key is read for any-state transitions alone; on a transition listed under a state it
        // is passed over without an error.
        if (anyState && !flag(j, "canTransitionToSelf", at, t.canTransitionToSelf)) return false;
        // `stateNames` already holds the names of all states, so a transition may lead to one that
        // stands later in the file.
        if (!stateNames.count(t.to)) return fail(at + "/to", "no state \"" + t.to + "\"");
        if (t.duration < 0) return fail(at + "/duration", "negative");
        if (t.exitTime < 0) return fail(at + "/exitTime", "negative");
        bool ok = true;
        if (const json* conds = array(j, "conditions", at, ok))
            for (std::size_t i = 0; i < conds->size(); ++i) {
                AnimatorController::Condition c;
                if (!condition((*conds)[i], at + "/conditions/" + std::to_string(i), c, ctl)) return false;
                t.conditions.push_back(std::move(c));
            }
        // A missing list of conditions is fine and leaves `ok` true; a "conditions" value of the
        // wrong type makes it false.
        return ok;
    }

    bool behaviour(const json& j, const std::string& at, AnimatorController::BehaviourSpec& behaviourDef) {
        if (!object(j, at) || !text(j, "type", at, behaviourDef.type, true)) return false;
        const auto* type = StateMachineBehaviourRegistry::instance().find(behaviourDef.type);
        if (!type) return fail(at + "/type", "unknown state behaviour \"" + behaviourDef.type + "\"");
        // Without a "fields" key the behaviour is configured from a null value, and its own
        // configure decides whether that will do.
        json fields = j.contains("fields") ? j["fields"] : json();
        // Configure one instance now so a bad field fails the load, not the first animator.
        auto probe = type->create();
        std::string why;
        if (!type->configure(*probe, fields, why)) return fail(at + "/fields", why);
        // Each call makes a new instance with the same settings. `fields` is captured by value
        // because the parsed document is gone once fromJson returns, while `type` is a plain
        // pointer, so the registry's entry must outlive this function. The message is ignored
        // because the probe has already accepted the same fields.
        behaviourDef.make = [type, fields]() {
            auto b = type->create();
            std::string ignored;
            type->configure(*b, fields, ignored);
            return b;
        };
        return true;
    }

    bool parameter(const json& j, const std::string& at, AnimatorController::Parameter& p) {
        // The type used when the file names none.
        std::string type = "Float";
        if (!object(j, at) || !text(j, "name", at, p.name, true) || !text(j, "type", at, type, false)) return false;
        using T = AnimatorParameterType;
        if (type == "Float") p.type = T::Float;
        else if (type == "Int") p.type = T::Int;
        else if (type == "Bool") p.type = T::Bool;
        else if (type == "Trigger") p.type = T::Trigger;
        else return fail(at + "/type", "unknown parameter type \"" + type + "\" (Float, Int, Bool, Trigger)");
        auto d = j.find("default");
        // A default of null counts as none given, and the parameter keeps its initial value.
        if (d != j.end() && !d->is_null()) {
            // A Trigger takes a boolean default like a Bool, so it can start out set.
            if (p.type == T::Bool || p.type == T::Trigger) {
                if (!d->is_boolean()) return fail(at + "/default", "expected true or false");
                p.defaultBool = d->get<bool>();
            } else if (p.type == T::Int) {
                // The number must be written as an integer: 2 passes and 2.0 does not. A Float
                // parameter accepts both.
                if (!d->is_number_integer()) return fail(at + "/default", "expected a whole number");
                p.defaultInt = d->get<int>();
            } else {
                if (!d->is_number()) return fail(at + "/default", "expected a number");
                p.defaultFloat = d->get<float>();
            }
        }
        return true;
    }

    bool asset(const json& j, AnimationAsset& out) {
        if (!object(j, "")) return false;
        if (auto c = j.find("clips"); c != j.end() && !c->is_null()) {
            if (!c->is_object()) return fail("/clips", "expected an object of named clips");
            for (auto it = c->begin(); it != c->end(); ++it) {
                auto clipPtr = std::make_shared<AnimationClip>();
                clipPtr->name = it.key();
                if (!clip(it.value(), "/clips/" + it.key(), *clipPtr)) return false;
                out.clips[it.key()] = clipPtr;
            }
        }
        // The key alone decides. Without it the asset has clips and no controller, and
        // "parameters" or "anyStateTransitions" are not looked at; with it, even a null or empty
        // list goes on to fail below.
        if (!j.contains("states")) return true;

        auto ctl = std::make_shared<AnimatorController>();
        ctl->clips = out.clips;
        bool ok = true;
        if (const json* params = array(j, "parameters", "", ok))
            for (std::size_t i = 0; i < params->size(); ++i) {
                AnimatorController::Parameter p;
                const std::string at = "/parameters/" + std::to_string(i);
                if (!parameter((*params)[i], at, p)) return false;
                // Compared with the parameters read so far, before this one is added, so the error
                // names the second of the two.
                if (ctl->findParameter(p.name)) return fail(at + "/name", "a second parameter \"" + p.name + "\"");
                ctl->parameters.push_back(std::move(p));
            }
        if (!ok) return false;
        const json* states = array(j, "states", "", ok);
        if (!ok) return false;
        if (!states || states->empty()) return fail("/states", "a state machine needs at least one state");
        // A first pass collects the names alone, which lets transitions point forward and finds
        // duplicates before any state is built.
        std::set<std::string> names;
        for (std::size_t i = 0; i < states->size(); ++i) {
            const std::string at = "/states/" + std::to_string(i);
            std::string name;
            if (!object((*states)[i], at) || !text((*states)[i], "name", at, name, true)) return false;
            if (!names.insert(name).second) return fail(at + "/name", "a second state \"" + name + "\"");
        }
        for (std::size_t i = 0; i < states->size(); ++i) {
            const std::string at = "/states/" + std::to_string(i);
            const json& sj = (*states)[i];
            AnimatorController::State s;
            // The result can be ignored, as the first pass has already read this same name without
            // an error.
            text(sj, "name", at, s.name, true);
            if (!text(sj, "clip", at, s.clip, false) || !number(sj, "speed", at, s.speed)) return false;
            if (!s.clip.empty() && !out.clips.count(s.clip)) return fail(at + "/clip", "no clip \"" + s.clip + "\"");
            // The state takes over the clip's loop setting, and its own "loop" key, read next,
            // overrides it: a clip that does not loop still loops in a state with "loop": true. A
            // state without a clip loops unless told otherwise. The clip was found just above, so
            // the lookup adds no empty entry.
            s.loop = s.clip.empty() ? true : out.clips[s.clip]->loop;
            if (!flag(sj, "loop", at, s.loop)) return false;
            if (const json* bs = array(sj, "behaviours", at, ok))
                for (std::size_t b = 0; b < bs->size(); ++b) {
                    AnimatorController::BehaviourSpec behaviourDef;
                    if (!behaviour((*bs)[b], at + "/behaviours/" + std::to_string(b), behaviourDef)) return false;
                    s.behaviours.push_back(std::move(behaviourDef));
                }
            if (!ok) return false;
            if (const json* ts = array(sj, "transitions", at, ok))
                for (std::size_t t = 0; t < ts->size(); ++t) {
                    AnimatorController::Transition tr;
                    // The source is the state that lists the transition and is not read from the
                    // file. Any-state transitions below leave `from` as it is.
                    tr.from = s.name;
                    if (!transition((*ts)[t], at + "/transitions/" + std::to_string(t), tr, *ctl, names, false))
                        return false;
                    s.transitions.push_back(std::move(tr));
                }
            if (!ok) return false;
            ctl->states.push_back(std::move(s));
        }
        if (const json* ts = array(j, "anyStateTransitions", "", ok))
            for (std::size_t t = 0; t < ts->size(); ++t) {
                AnimatorController::Transition tr;
                if (!transition((*ts)[t], "/anyStateTransitions/" + std::to_string(t), tr, *ctl, names, true))
                    return false;
                ctl->anyStateTransitions.push_back(std::move(tr));
            }
        if (!ok) return false;
        if (!text(j, "defaultState", "", ctl->defaultState, false)) return false;
        // Without a named default the first state in file order is used; the list is known not to
        // be empty here.
        if (ctl->defaultState.empty()) ctl->defaultState = ctl->states.front().name;
        else if (!names.count(ctl->defaultState))
            return fail("/defaultState", "no state \"" + ctl->defaultState + "\"");
        // Handed over last, so an asset has a controller only when the whole state machine was
        // read.
        out.controller = std::move(ctl);
        return true;
    }
};
} // namespace

std::shared_ptr<AnimationAsset> AnimationAsset::fromJson(std::string_view text, std::string& error) {
    // The last argument turns exceptions off: bad text gives a discarded value, which is reported
    // through `error` like the other failures.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return nullptr;
    }
    auto asset = std::make_shared<AnimationAsset>();
    Reader r;
    if (!r.asset(j, *asset)) {
        error = r.error;
        return nullptr;
    }
    return asset;
}

void registerAnimationAssets(AssetLoader& loader) {
    loader.registerKind("animation", [](const CatalogEntry&, std::string bytes, std::string& error) {
        // A failed read stays a null pointer through the cast, and the reason travels in `error`.
        return std::static_pointer_cast<Asset>(AnimationAsset::fromJson(bytes, error));
    });
}

} // namespace engine
