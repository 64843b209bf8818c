#include "GCrashReportUploader.h"

#include <fstream>

#include "GStringUtils.h"

namespace {

// The DMI strings the kernel exports; absent in containers and on boards
// without firmware tables.
std::string ReadDMIField(const char* name)
{
    std::ifstream in(std::string("/sys/devices/virtual/dmi/id/") + name);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::string();
    return GStringUtils::StripWhitespace(line);
}

} // namespace

std::string GCrashReportUploader::OSGetMachineModel()
{
    const std::string model = ReadDMIField("product_name");
    return model.empty() ? "Unknown" : model;
}

std::string GCrashReportUploader::OSGetManufacturer()
{
    const std::string maker = ReadDMIField("sys_vendor");
    return maker.empty() ? "Unknown" : maker;
}
