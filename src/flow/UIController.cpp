/*
 * Shows one panel of the level at a time, setting the level number on the start and win panels
 * before they appear.
 */
#include "flow/UIController.hpp"

#include "flow/PanelGame.hpp"
#include "flow/PanelLose.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"

void UIController::ShowPanel(Panels showPanel)
{
    panelStartGame->Activate(false);
    panelGame->Activate(false);
    panelWin->Activate(false);
    panelLose->Activate(false);

    switch (showPanel)
    {
    case Panels::StartGame:
        panelStartGame->SetTextLevel(playerPrefsController->CurrentLevel());
        panelStartGame->Activate(true);
        break;
    case Panels::Game:
        panelGame->Activate(true);
        break;
    case Panels::Win:
        // Reads the level as it stands now, so the text names the level just won only if
        // AddCurrentLevel has not run yet.
        panelWin->SetTextLevel(playerPrefsController->CurrentLevel());
        panelWin->Activate(true);
        break;
    case Panels::Lose:
        panelLose->Activate(true);
        break;
    }
}
