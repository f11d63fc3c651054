// Switches between the four panels of a level: at most one of them is shown at a time. It does
// not remember which one; every switch hides all four first.
#pragma once

#include "common/Handle.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "platform/scene/Component.hpp"

class PanelGame;
class PanelLose;
class PanelStartGame;
class PanelWin;

// The panel getters carry the panel types' names, so inside this class the types are spelled
// with a leading `::`.
class UIController : public platform::Component
{
public:
    enum class Panels
    {
        StartGame = 0,
        Game = 1,
        Win = 2,
        Lose = 3,
    };

    Ref<::PanelStartGame> panelStartGame;
    Ref<::PanelGame> panelGame;
    Ref<::PanelWin> panelWin;
    Ref<::PanelLose> panelLose;
    // Set by the level controller on its creation; gives the level number.
    Ref<::PlayerPrefsController> playerPrefsController;

    void SetPlayerPrefsController(::PlayerPrefsController* controller) { playerPrefsController = controller; }

    ::PanelStartGame* PanelStartGame() const { return panelStartGame.Get(); }
    ::PanelGame* PanelGame() const { return panelGame.Get(); }
    ::PanelWin* PanelWin() const { return panelWin.Get(); }
    ::PanelLose* PanelLose() const { return panelLose.Get(); }

    // Hides all four, then shows the chosen one; any other value leaves all four hidden.
    void ShowPanel(Panels showPanel);
};
