// A plain panel with nothing beyond showing and hiding.
#pragma once

#include "flow/BasePanel.hpp"

class PanelMain : public BasePanel
{
};
