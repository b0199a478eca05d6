#pragma once
// The object pages show a tool's dimensions in the tool tables' dimension panels, read-only.

#include "query/objpage.h"

std::unique_ptr<IVXObjPageToolDims> VXMakeToolTableDims();
