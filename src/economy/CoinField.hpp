// Coins lying ready on the ground when the park opens, laid out from data rather than one object
// each in the scene's file: `count` clones of `coinTemplate` in rows a `spacing` apart, each row
// `depth` metres long along +z, the rows going along +x from this object's position. The
// template's coin says itself whether it lies landed (spinning, ready to be picked up).
#pragma once

#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

class CoinField : public platform::Component
{
public:
    platform::TemplateRef coinTemplate;
    int count = 0;
    float spacing = 1;
    float depth = 10;

    void onStarted() override;
};
