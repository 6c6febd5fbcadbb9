#pragma once
#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/flow/Level.h"

namespace game {

// How a slot of the level line is coloured.
enum class LineItemTypes : std::int32_t { Simple = 0, Currant = 1, Failed = 2, Done = 3 };

// One slot of the level line: a picture for the level's kind, coloured by where the player stands.
class LineItem : public hm::Behaviour {
public:
    glm::vec4 SimpleColor{1};
    glm::vec4 FailedColor{1, 0.25f, 0.25f, 1};
    glm::vec4 CurrantColor{1, 0.85f, 0.2f, 1};
    glm::vec4 DoneColor{0.3f, 0.85f, 0.35f, 1};
    hm::Ref<hm::Image> SimpleImage;
    hm::Ref<hm::Image> BonusImage;
    hm::Ref<hm::Image> BossImage;

    void SetType(Level::LevelTypes type);
    void SetState(LineItemTypes type);
    // All three pictures take the colour, shown or not, so a later change of kind keeps it.
    void SetImagesColor(const glm::vec4& color);
    // The picture of the shown kind; null for a kind with none.
    hm::Image* CurrantImage() const;

    Level::LevelTypes CurrantType() const { return currantType; }
    LineItemTypes CurrantState() const { return currantState; }

    static void Reflect(hm::TypeBuilder<LineItem>& t);

private:
    Level::LevelTypes currantType = Level::LevelTypes::Simple;
    LineItemTypes currantState = LineItemTypes::Simple;
};

}  // namespace game

HM_ENUM_NAMES(game::LineItemTypes, {"Simple", game::LineItemTypes::Simple},
              {"Currant", game::LineItemTypes::Currant}, {"Failed", game::LineItemTypes::Failed},
              {"Done", game::LineItemTypes::Done})
