#pragma once
#include "core.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QGuiApplication>
