#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "oskit/foundation/Value.h"

// A reply handler that reaches its owner only while the owner lives: the owner keeps `token`
// (pointing at itself) and clears it in its destructor.
template <class Owner>
std::function<void(const oskit::Value&)> whileAlive(const std::shared_ptr<Owner*>& token,
                                                    std::function<void(Owner&, const oskit::Value&)> then) {
    return [weak = std::weak_ptr<Owner*>(token), then = std::move(then)](const oskit::Value& data) {
        auto alive = weak.lock();
        if (alive && *alive) {
            then(**alive, data);
        }
    };
}
