#include <ostream>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GQuilloVaultArchiveCommand.h"

// Restores a vault from an archive file. Fonts the archive kept in place
// outside the vault go to the folder inPlacePath names, which must exist.
class GQuilloCommand_unarchiveVault : public GQuilloVaultArchiveCommand
{
public:
    static constexpr const char* kCommandWord = "unarchiveVault";
    static constexpr const char* kInPlacePathArg = "inPlacePath";
    // The restore takes the in-place folder from this setting.
    static constexpr const char* kInPlacePathSetting = "restore.in-place-path";

    explicit GQuilloCommand_unarchiveVault(GCLIArgumentMap args)
        : GQuilloVaultArchiveCommand(std::move(args), kCommandWord, "unarchiving", "restored")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_unarchiveVault(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kPathArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kInPlacePathArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Restores an archived vault from a specified file, placing any in-place fonts in the location "
               "specified by inPlacePath.  If the agent is running, it will be shut down first.";
    }

protected:
    TUInt32 Start(GOrchidraDataFacade& facade, const GFileSystemSpec& fileSpec,
                  const GTaskProxy::TProxyPtr& printer, bool /*agentWasRunning*/) override
    {
        const std::string inPlacePath = m_args.GetArgAsString(kInPlacePathArg);
        const std::string path = fileSpec.GetFullPath();
        if (!GFileSystem::OSDoesFileExist(fileSpec))
        {
            std::string detail;
            const TUInt32 code = DescribeQuilloMissingPath(fileSpec, path, "archive file", detail);
            SetFailureDetail(detail);
            CHK_FAIL(GLogger::kLoggingLevel_Error, "Quillo", code);
        }
        bool hasInPlaceFonts = false;
        // The zip reader finds no archive in it: a file this user may not
        // read, another kind of file, or a zip cut short.
        const TUInt32 read = facade.ArchiveHasInPlaceFonts(fileSpec, hasInPlaceFonts);
        SetFailureDetail(read == GFileSystem::kFileIsLocked
                             ? "permission denied: the archive '" + path + "' may not be read"
                         : read == GFileSystem::kInvalidPath
                             ? "'" + path + "' is not a vault archive: it is no regular file (a pipe, a socket or a "
                               "device)"
                             : "'" + path + "' is not a vault archive: no zip archive could be read from it");
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", read);
        SetFailureDetail("the archive '" + path + "' holds fonts kept in place: name the folder for them with " +
                         kInPlacePathArg + "=");
        CHK_COND(GLogger::kLoggingLevel_Error, "Quillo", hasInPlaceFonts && inPlacePath.empty(),
                 CoreErrorCodes::kError);
        if (!inPlacePath.empty())
        {
            const GFileSystemSpec folder(inPlacePath);
            SetFailureDetail(std::string("no folder at '") + inPlacePath + "' (" + kInPlacePathArg + ")");
            CHK_TRUE(GLogger::kLoggingLevel_Error, "Quillo", GFileSystem::OSDoesDirectoryExist(folder),
                     GFileSystem::kDirectoryNotFound);
            GOrchidraConfig::SetConfigFileSetting(kInPlacePathSetting, folder.GetFullPath());
        }
        SetFailureDetail("");
        if (GOrchidraConfig::GetVaultDirectory(m_oldVault) != 0)
            m_oldVault = GFileSystemSpec();
        return facade.UnArchiveVault(fileSpec, printer);
    }

    // The restore leaves the vault it replaced as it was, beside the new
    // one: the user is told where both are, since only the user can say
    // when the old one may go.
    void WriteOutcome(std::ostream& out) override
    {
        GFileSystemSpec restored;
        if (GOrchidraConfig::GetVaultDirectory(restored) != 0 || m_oldVault.GetFullPath().empty() ||
            restored == m_oldVault)
            return;
        out << "Restored vault: " << restored.GetFullPath() << std::endl
            << "The vault in use before stays untouched at: " << m_oldVault.GetFullPath() << std::endl
            << "(delete that folder once nothing in it is needed)" << std::endl;
    }

private:
    GFileSystemSpec m_oldVault;
};

void RegisterQuilloCommand_unarchiveVault()
{
    GCLICommandRegistrar<GQuilloCommand_unarchiveVault>();
}
