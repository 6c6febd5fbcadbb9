/*
 * Keeps a slot's level kind apart from its progress: SetType chooses which picture is active, and
 * SetState chooses the colour given to the pictures. The two can be called in either order, since
 * neither touches what the other sets. Pictures that are not bound are skipped.
 */
#include "game/ui/LineItem.h"

#include "engine/core/GameObject.h"

namespace game {

using LT = Level::LevelTypes;

void LineItem::Reflect(hm::TypeBuilder<LineItem>& t) {
    t.Base<hm::Behaviour>();
    t.Field("SimpleColor", &LineItem::SimpleColor);
    t.Field("FailedColor", &LineItem::FailedColor);
    t.Field("CurrantColor", &LineItem::CurrantColor);
    t.Field("DoneColor", &LineItem::DoneColor);
    t.Field("SimpleImage", &LineItem::SimpleImage);
    t.Field("BonusImage", &LineItem::BonusImage);
    t.Field("BossImage", &LineItem::BossImage);
}

void LineItem::SetType(Level::LevelTypes type) {
    currantType = type;
    const bool simple = type == LT::Simple, bonus = Level::IsBonus(type), boss = type == LT::Boss;
    // A kind outside these three is still remembered, but the pictures keep their last visibility;
    // CurrantImage then returns null.
    if (!simple && !bonus && !boss) return;
    auto show = [](const hm::Ref<hm::Image>& image, bool on) {
        if (image) image->gameObject()->SetActive(on);
    };
    show(SimpleImage, simple);
    show(BonusImage, bonus);
    show(BossImage, boss);
}

void LineItem::SetState(LineItemTypes type) {
    currantState = type;
    switch (type) {
        case LineItemTypes::Simple:
            return SetImagesColor(SimpleColor);
        case LineItemTypes::Currant:
            return SetImagesColor(CurrantColor);
        case LineItemTypes::Failed:
            return SetImagesColor(FailedColor);
        case LineItemTypes::Done:
            return SetImagesColor(DoneColor);
    }
}

void LineItem::SetImagesColor(const glm::vec4& color) {
    // The list holds addresses of the references, so each picture is tested for being bound before
    // its colour is written.
    for (const auto* image : {&BonusImage, &BossImage, &SimpleImage})
        if (*image) (*image)->color = color;
}

hm::Image* LineItem::CurrantImage() const {
    if (currantType == LT::Simple) return SimpleImage.Get();
    if (Level::IsBonus(currantType)) return BonusImage.Get();
    if (currantType == LT::Boss) return BossImage.Get();
    return nullptr;
}

}  // namespace game
