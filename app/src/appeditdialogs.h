#pragma once
// The questions of the editing commands (offset, rotation, scale, array, bed, paste point, mark
// filter). Their dialogs are dynamic dialogs, built by the dynamic-dialog library when it joins
// the program; until then every question is cancelled, so the commands that ask change nothing.

#include "vxje/vxeditdialogs.h"

class CLumoraEditDialogs : public VXCancelEditDialogs {
};
