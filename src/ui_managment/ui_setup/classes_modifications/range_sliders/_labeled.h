#pragma once

// Sliders and range sliders whose values show, and can be edited, in small value labels.

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_label.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_range.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_single.h"
