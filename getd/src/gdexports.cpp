// The library's exported functions.

#include "vxgd/getdata.h"

#include "gdrun.h"
#include "gdstrings.h"

#include "vxdb/vxcomponent.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

using namespace vxgd;

namespace {

// A null format gives an empty caption and ignores the arguments; otherwise the format is read as
// UTF-8.
QString Caption(const char* format, std::span<const vx::PrintfArg> args)
{
    // Any length: the arguments may carry layer and file names.
    return format ? vx::FormatPrintf(QString::fromUtf8(format), args.data(), args.size()) : QString();
}

int Run(CVXGetdata& run, const QString& caption, int focusItem)
{
    // The modal answer goes through MapResult here, so the entry points that open a run share one
    // set of return codes.
    return CVXGetdata::MapResult(run.DoModal(caption, focusItem));
}

} // namespace

void getdata_component_init(appinfo_struct* info, int)
{
    // The flag keeps a repeated call from registering the clean-up with atexit a second time.
    static bool registered = false;
    if (!registered) {
        registered = true;
        // The cache exists before its clean-up is registered, so the clean-up runs first at exit.
        GetdataStringCache();
        std::atexit([] { FreeGetdataStringCache(); });
    }
    // A null info still sets up the string cache above; only the description is left out.
    if (!info)
        return;
    info->name = LoadStringCached(IDS_COMPONENT_NAME);
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}

int GetdataHelpInit(GetdataHelpFunc help)
{
    HelpFunction() = help;
    return 1;
}

int GetdataDoModal(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem, const char* captionFormat,
                   std::span<const vx::PrintfArg> captionArgs)
{
    CVXGetdata run(job, helpId, items, nItems);
    return Run(run, Caption(captionFormat, captionArgs), focusItem);
}

int GetdataDoModalWithCallback(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                               GetdataButtonFunc callback, void* data, const char* buttonLabel,
                               const char* captionFormat, std::span<const vx::PrintfArg> captionArgs)
{
    CVXGetdata run(job, helpId, items, nItems);
    // The button has to be set before Run, which returns only when the dialog is closed. A null
    // label is passed on as an empty string.
    run.SetCallerButton(callback, data, buttonLabel ? QString::fromUtf8(buttonLabel) : QString());
    return Run(run, Caption(captionFormat, captionArgs), focusItem);
}

int GetdataDoModalWithHeaderLines(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                                  int nHeaderLines, GetdataHeaderFunc headerFunc, const char* captionFormat,
                                  std::span<const vx::PrintfArg> captionArgs)
{
    CVXGetdata run(job, helpId, items, nItems);
    run.SetHeaderLines(nHeaderLines, headerFunc);
    return Run(run, Caption(captionFormat, captionArgs), focusItem);
}

int GetdataGetUnits(int currentUnits, int nUnits)
{
    // An index outside 0 to nUnits - 1 starts the dialog at 0: with nUnits 5, a currentUnits of 7
    // opens at 0.
    int units = currentUnits < 0 || currentUnits >= nUnits ? 0 : currentUnits;
    // Any answer but 1 hands back the caller's own index untouched, so the 7 of such a call comes
    // back as 7, not as 0.
    if (SmallDialogs().Units(units, QApplication::activeWindow()) != 1)
        return currentUnits;
    return units;
}

namespace {

// The one item of a toggle function under a caption taken literally.
int RunToggleItem(CVXJob* job, int helpId, const char** caption, void* value, int kind, int nChoices,
                  const QString& prompt, const QString* choices, const QString& label)
{
    // The item can live on the stack because the run is modal and ends before this function
    // returns.
    GetdataItem item;
    item.value = value;
    item.kind = uint8_t(kind);
    item.param = nChoices;
    item.label = label;
    item.prompt = prompt;
    item.choices = choices;
    CVXGetdata run(job, helpId, &item, 1);
    // The text bypasses FormatPrintf, so a percent sign in it stays as it is. A null pointer and a
    // pointer to null both give an empty caption.
    return Run(run, caption && *caption ? QString::fromUtf8(*caption) : QString(), 0);
}

} // namespace

int prompted_get_toggle(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices,
                        int current, const QString* choices, const QString& label)
{
    // At most the last choice; the run clamps the rest.
    const int last = nChoices > 0 ? std::min(nChoices - 1, 32767) : 0;
    // The toggle works on a 16-bit variable, so the value is brought into range before the cast.
    // With three choices last is 2: a current of 9 becomes 2, while -5 passes unchanged. last is
    // never below 0, which keeps the clamp's bounds in order.
    int16_t value = int16_t(std::clamp(current, -32768, last));
    // The run writes the choice into the local through its address; -1 is passed on and the local
    // is not read.
    if (RunToggleItem(job, helpId, caption, &value, GD_SHORT_TOGGLE, nChoices, prompt, choices, label) == -1)
        return -1;
    return value;
}

int get_toggle(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices, int current,
               const QString* choices)
{
    return prompted_get_toggle(job, helpId, caption, prompt, nChoices, current, choices, QString());
}

int get_toggle_list(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices, char* value,
                    const QString* choices)
{
    // The selection goes straight into the caller's array, which needs one char per choice; the
    // return value is the run's result, not a choice.
    return RunToggleItem(job, helpId, caption, value, GD_LIST_TOGGLE, nChoices, prompt, choices, QString());
}
