#pragma once
// The questions of the editing commands (offset, coordinates, angle and distance, rotation,
// scale, array, bed, paste point, mark filter) as dynamic dialogs. Each value is typed and
// checked by its field; what a field alone cannot check (a scale above 0, an array of at least
// one row and column, a bed with a width and a height, code lists) is checked after OK: the
// message names the field and the dialog comes back with the values typed and the focus on that
// field. Cancel leaves every answer as it was.

#include "vxje/vxeditdialogs.h"

class CLumoraEditDialogs : public IVXEditDialogs {
public:
    bool AskOffset(const QString& title, int units, CVXPoint* offset) override;
    bool AskCoordinate(const QString& title, int units, CVXPoint* point) override;
    bool AskAngleDistance(const QString& title, int units, double* degrees, int32_t* distance) override;
    bool AskRotation(const QString& title, int units, double* degrees) override;
    bool AskScale(const QString& title, int units, double* factor) override;
    bool AskArray(const QString& title, int units, VXArrayAnswer* array) override;
    bool AskRect(const QString& title, int units, CVXRect* rect) override;
    bool AskPoint(const QString& title, int units, CVXPoint* point) override;
    bool AskMarkFilter(const QString& title, int units, VXMarkFilter* filter) override;
};
