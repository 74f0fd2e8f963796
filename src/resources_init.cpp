/*
 * Registers the Qt resource tree once, even when threads race.
 */
#include "resources_init.h"

#include <QtCore/QDir>
#include <mutex>

// Kept at global scope: Q_INIT_RESOURCE fails inside a namespace.
static void init_resource_tree()
{
    Q_INIT_RESOURCE(resources_rc);
}

void glimmerane_init_resources()
{
    static std::once_flag once;
    std::call_once(once, init_resource_tree);
}
