#pragma once

#include <QtCore/QObject>

// Blocks the signals of one object for the life of the guard and then restores the state it found,
// on every way out of the scope: `signals_blocked guard(label);`.
// QSignalBlocker behaves exactly so, nested guards included.
using signals_blocked = QSignalBlocker;
