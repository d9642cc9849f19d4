#pragma once
// All the data-aware controls, for a window that binds several kinds; each kind has its own
// header, and the binding they share is in field_binding.h.
#include "platform/widgets/db_check_box.h"
#include "platform/widgets/db_combo_box.h"
#include "platform/widgets/db_line_edit.h"
#include "platform/widgets/db_lookup_combo.h"
#include "platform/widgets/db_memo.h"
#include "platform/widgets/db_radio_group.h"
#include "platform/widgets/field_binding.h"
