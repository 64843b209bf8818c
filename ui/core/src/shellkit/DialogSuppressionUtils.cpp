#include "DialogSuppressionUtils.h"

#include <algorithm>

#include "GLocalizedStrings.h"
#include "GUserDefaults.h"
#include "SystemVersionUtils.h"

namespace
{
std::shared_ptr<DialogSuppressionUtils>& SharedSlot()
{
    static std::shared_ptr<DialogSuppressionUtils> shared;
    return shared;
}

// A title without its mnemonic marks: "&&" is a literal "&".
std::string PlainTitle(const std::string& title)
{
    std::string plain;
    for (size_t i = 0; i < title.size(); ++i)
    {
        if (title[i] == '&' && i + 1 < title.size())
            ++i;
        plain += title[i];
    }
    return plain;
}

// The title with its first character as mnemonic, literal "&"s escaped.
std::string WithMnemonic(const std::string& plain)
{
    std::string marked = "&";
    for (const char c : plain)
        marked += c == '&' ? std::string("&&") : std::string(1, c);
    return marked;
}

std::string EscapedTitle(const std::string& plain)
{
    std::string escaped;
    for (const char c : plain)
        escaped += c == '&' ? std::string("&&") : std::string(1, c);
    return escaped;
}

// The first character's key: its UTF-8 bytes, ASCII letters lower-cased.
std::string FirstLetter(const std::string& plain)
{
    const unsigned char lead = static_cast<unsigned char>(plain[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    std::string letter = plain.substr(0, length);
    if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
        letter[0] = static_cast<char>(letter[0] + 32);
    return letter;
}

int SheetCode(int index)
{
    return DialogSuppressionUtils::kAlertFirstButtonReturn + index;
}

// Button indexes 0, 1, 2 become the modal codes 1, 0, -1.
int ModalCode(int index)
{
    return DialogSuppressionUtils::kAlertDefaultReturn - index;
}
}  // namespace

DialogSuppressionUtils& DialogSuppressionUtils::sharedInstance()
{
    std::shared_ptr<DialogSuppressionUtils>& shared = SharedSlot();
    if (!shared)
        shared = std::make_shared<DialogSuppressionUtils>();
    return *shared;
}

void DialogSuppressionUtils::Install()
{
    (void)sharedInstance();
    GDialogSuppression::Install(SharedSlot());
}

void DialogSuppressionUtils::prepareToBeDeallocated()
{
    if (GSharedService<IDialogSuppression>::Get() == SharedSlot())
        GDialogSuppression::Install(nullptr);
    SharedSlot().reset();
}

void DialogSuppressionUtils::RunSuppressionAlert(const SAlert& alert, void* window, const std::string& key, FDone done)
{
    FDidEnd didEnd;
    if (done)
        didEnd = [done](int returnCode, const std::any&) { done(returnCode); };
    runSuppressionAlert(alert, window, key, std::move(didEnd), std::any());
}

const std::vector<std::string>& DialogSuppressionUtils::dialogKeysToSuppress()
{
    static const std::vector<std::string> keys = {
        "kDeleteSetFromLibrarySuppressionKey",
        "kDeleteFontFromLibrarySuppressionKey",
        "kDeleteFontFromAllLibrariesSuppressionKey",
        "kDeleteFontFromAllServerWorgroupSuppressionKey",
        "kDeleteSetsAndFontsFromWorkgroupSuppressionKey",
        "kDeleteLibrarySuppressionKey",
        "kRemoveAllTempFontsSuppressionKey",
        "kCollectOnlyAvailableFontsSuppressionKey",
        "kResetAttributesClassificationSuppressionKey",
        "kResetAttributesFoundrySuppressionKey",
        "kResetAttributesStyleSuppressionKey",
        "kDeleteFontFromServerWorkgroupSuppressionKey",
        "kKinseekerIsIndexingSuppressionKey",
        "kSomeFontsCouldntActivateSuppressionKey",
        "kShareLibraryWithTempAndInPlaceFonts",
    };
    return keys;
}

bool DialogSuppressionUtils::shouldSuppressDialogForKey(const std::string& key)
{
    return GUserDefaults::Standard().GetBool(key);
}

void DialogSuppressionUtils::addSuppressionForKey(const std::string& key)
{
    (void)GUserDefaults::Standard().SetBool(key, true);
}

void DialogSuppressionUtils::removeSuppressionForKey(const std::string& key)
{
    (void)GUserDefaults::Standard().Remove(key);
}

void DialogSuppressionUtils::resetAllDialogSuppression()
{
    if (!SystemVersionUtils::isLeopardOrLater())
        return;
    for (const std::string& key : dialogKeysToSuppress())
        removeSuppressionForKey(key);
}

bool DialogSuppressionUtils::showWarningDialog(SAlert* alert, const std::string* key)
{
    if (key == nullptr)
        return true;
    if (shouldSuppressDialogForKey(*key))
        return false;
    if (alert != nullptr && !alert->suppressionButton)
        alert->suppressionButton = std::make_shared<bool>(false);
    return true;
}

void DialogSuppressionUtils::setSuppressionForDialog(const SAlert* alert, const std::string* key)
{
    if (key == nullptr)
        return;
    if (alert == nullptr || (alert->suppressionButton && *alert->suppressionButton))
        addSuppressionForKey(*key);
}

void DialogSuppressionUtils::setupKeyEquivalentsForDialog(SAlert& alert)
{
    const std::string cancel = GLocalizedStrings::Get("Cancel");
    const std::string ok = GLocalizedStrings::Get("OK");
    const auto skipped = [&](const std::string& plain) { return plain == cancel || plain == ok; };
    std::vector<std::string> taken;
    bool clash = false;
    for (std::string& title : alert.buttons)
    {
        const std::string plain = PlainTitle(title);
        if (skipped(plain) || plain.empty())
            continue;
        const std::string letter = FirstLetter(plain);
        if (std::find(taken.begin(), taken.end(), letter) != taken.end())
        {
            clash = true;
            break;
        }
        taken.push_back(letter);
        title = WithMnemonic(plain);
    }
    if (!clash)
        return;
    for (std::string& title : alert.buttons)
    {
        const std::string plain = PlainTitle(title);
        if (!skipped(plain))
            title = EscapedTitle(plain);
    }
}

void DialogSuppressionUtils::runSuppressionAlert(const SAlert& alert, void* window, const std::string& key,
                                                 FDidEnd didEnd, std::any userInfo)
{
    auto runner = std::make_shared<SuppressionAlertRunner>(key, std::move(didEnd), std::move(userInfo));
    addAlertRunner(runner);
    runner->runAlert_modalForWindow(alert, window);
}

int DialogSuppressionUtils::runSuppressionAlertModal(const SAlert& alert, const std::string& key)
{
    auto runner = std::make_shared<SuppressionAlertRunner>(key, nullptr, std::any());
    addAlertRunner(runner);
    return runner->runAlertModal(alert);
}

void DialogSuppressionUtils::addAlertRunner(const std::shared_ptr<SuppressionAlertRunner>& runner)
{
    mAlertRunners.push_back(runner);
}

void DialogSuppressionUtils::removeAlertRunner(const SuppressionAlertRunner* runner)
{
    mAlertRunners.erase(
        std::remove_if(mAlertRunners.begin(), mAlertRunners.end(),
                       [&](const std::shared_ptr<SuppressionAlertRunner>& held) { return held.get() == runner; }),
        mAlertRunners.end());
}

SuppressionAlertRunner::SuppressionAlertRunner(std::string suppressionKey, DialogSuppressionUtils::FDidEnd didEnd,
                                               std::any userInfo)
    : mSuppressionKey(std::move(suppressionKey)), mDidEnd(std::move(didEnd)), mUserInfo(std::move(userInfo))
{
}

void SuppressionAlertRunner::runAlert_modalForWindow(SAlert alert, void* window)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!utils.showWarningDialog(&alert, &mSuppressionKey) || !presenter)
    {
        // Kept alive for the call: dropping the runner may release the last hold.
        const std::shared_ptr<SuppressionAlertRunner> self = shared_from_this();
        invokeCallbackWithReturnCode(DialogSuppressionUtils::kAlertFirstButtonReturn);
        utils.removeAlertRunner(this);
        return;
    }
    utils.setupKeyEquivalentsForDialog(alert);
    const std::shared_ptr<SuppressionAlertRunner> self = shared_from_this();
    presenter->BeginSheet(alert, window, [self, alert](int answer) { self->alertDidEnd(alert, SheetCode(answer)); });
}

void SuppressionAlertRunner::alertDidEnd(const SAlert& alert, int returnCode)
{
    const std::shared_ptr<SuppressionAlertRunner> self = shared_from_this();
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    utils.removeAlertRunner(this);
    utils.setSuppressionForDialog(&alert, &mSuppressionKey);
    invokeCallbackWithReturnCode(returnCode);
}

int SuppressionAlertRunner::runAlertModal(SAlert alert)
{
    const std::shared_ptr<SuppressionAlertRunner> self = shared_from_this();
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    int result = DialogSuppressionUtils::kAlertDefaultReturn;
    const bool shown = utils.showWarningDialog(&alert, &mSuppressionKey);
    if (shown && presenter)
    {
        utils.setupKeyEquivalentsForDialog(alert);
        result = ModalCode(presenter->RunModal(alert));
    }
    utils.removeAlertRunner(this);
    if (shown)
        utils.setSuppressionForDialog(&alert, &mSuppressionKey);
    return result;
}

void SuppressionAlertRunner::invokeCallbackWithReturnCode(int returnCode)
{
    if (mDidEnd)
        mDidEnd(returnCode, mUserInfo);
}
