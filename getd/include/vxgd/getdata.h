#pragma once
// Dialogs built at run time from item records. A caller describes each value it wants as one
// GetdataItem (its variable, the kind of value, a label, a prompt, callbacks, choices, a page),
// passes an array of them with a caption and learns whether the user confirmed. Every accepted
// change is written into the caller's variable at once; Cancel puts every variable back as it was
// before the run.

#include "vx/stringcache.h" // vx::PrintfArg: the caption's arguments

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

class CVXJob;
struct appinfo_struct;
struct GetdataItem;

// The kind of an item: the six low bits of its kind byte.
enum GetdataItemKind : uint8_t {
    GD_TEXT = 0,          // QString; param: the field's width in characters
    GD_UCHAR = 1,         // uint8_t, 0 to 255; param: digits
    GD_USHORT = 2,        // uint16_t, 0 to 65535; param: digits
    GD_ULONG = 3,         // 32-bit integer, shown unsigned; param: digits
    GD_FLOAT = 4,         // float; param: format code (tens digit width, units digit decimals)
    GD_DOUBLE = 5,        // double; param: format code
    GD_CHAR_TOGGLE = 6,   // int8_t index of a choice; param: number of choices
    GD_SHORT_TOGGLE = 7,  // int16_t index of a choice; param: number of choices
    GD_INFILE = 8,        // QString naming a readable file; param: default file name (text) or null
    GD_OUTFILE = 9,       // QString; asks before overwriting
    GD_APPENDFILE = 10,   // QString; asks whether to append (default Yes)
    GD_DISTANCE = 11,     // int32_t nanometres; param: units index * 100 + format code
    GD_DATE = 13,         // QString "dd/mm/yy hh:mm"
    GD_FILENAME = 14,     // QString, not checked
    GD_SHORT = 15,        // int16_t; param: digits
    GD_APPENDFILE_NO = 16, // QString; asks whether to append (default No)
    GD_CHAR = 17,         // int8_t; param: digits
    GD_LIST_TOGGLE = 18,  // char[param], one byte per choice: 1 selected, 0 not
    GD_AREA = 21,         // int32_t square micrometres; param as GD_DISTANCE
    GD_OPT_INFILE = 22,   // QString naming a readable file, or empty
    GD_LAYERGROUP = 23,   // CVXLayerGroup whose text is the field; param: width in characters
};

inline constexpr uint8_t GD_KIND_MASK = 0x3F;
inline constexpr uint8_t GD_READONLY = 0x40;    // the field and its label are disabled
inline constexpr uint8_t GD_PRINT_BREAK = 0x80; // an empty line before the field in a printout

// Answers of a callback or an init function.
inline constexpr int GD_REFRESH_ALL = -1;  // every field is reloaded from its variable
inline constexpr int GD_NO_REFRESH = 0;
inline constexpr int GD_REFRESH_ITEM = 1;  // this field is reloaded from its variable

// An item's parameter: a number (widths, digits, format codes, choice counts) or, for the file
// kinds, a text (a default file name whose extension the browse dialog offers).
class GetdataParam {
public:
    constexpr GetdataParam() = default;
    constexpr GetdataParam(int number) : m_number(number) {}
    constexpr GetdataParam(const char* text) : m_text(text) {}
    constexpr int Number() const { return m_number; }
    constexpr const char* Text() const { return m_text; }

private:
    int m_number = 0;
    const char* m_text = nullptr;
};

// The forms of an item's functions. The field's variable already holds the new value when a
// callback runs.
//   value form: callbacks and init functions of every kind, auxiliary functions of distance
//               and area fields (the variable);
//   distance form: callbacks of GD_DISTANCE and GD_AREA (the value in display units, and those
//                  units);
//   label form: auxiliary functions of integer and combo-box fields;
//   label and param form: auxiliary functions of text and file-name fields.
using GetdataValueFunc = int (*)(CVXJob* job, GetdataItem* items, void* value);
using GetdataDistanceFunc = int (*)(CVXJob* job, GetdataItem* items, double* value, int units);
using GetdataLabelFunc = int (*)(CVXJob* job, GetdataItem* items, void* value, const QString& label);
using GetdataLabelParamFunc = int (*)(CVXJob* job, GetdataItem* items, void* value, const QString& label,
                                      GetdataParam param);

// One of the function forms, or none.
class GetdataFunc {
public:
    enum Form { None, Value, Distance, Label, LabelParam };

    constexpr GetdataFunc() = default;
    constexpr GetdataFunc(std::nullptr_t) {}
    constexpr GetdataFunc(GetdataValueFunc f) : m_form(f ? Value : None), m_value(f) {}
    constexpr GetdataFunc(GetdataDistanceFunc f) : m_form(f ? Distance : None), m_distance(f) {}
    constexpr GetdataFunc(GetdataLabelFunc f) : m_form(f ? Label : None), m_label(f) {}
    constexpr GetdataFunc(GetdataLabelParamFunc f) : m_form(f ? LabelParam : None), m_labelParam(f) {}
    // A function object without state (a lambda without captures) of one of the forms.
    template <class F, std::enable_if_t<!std::is_pointer_v<F> && !std::is_same_v<F, GetdataFunc>
                                            && !std::is_same_v<F, std::nullptr_t>,
                                        int> = 0>
    constexpr GetdataFunc(F f) : GetdataFunc(AsPointer(f))
    {
    }

    constexpr Form GetForm() const { return m_form; }
    constexpr explicit operator bool() const { return m_form != None; }
    friend constexpr bool operator==(const GetdataFunc& a, const GetdataFunc& b)
    {
        return a.m_form == b.m_form && a.m_value == b.m_value && a.m_distance == b.m_distance
            && a.m_label == b.m_label && a.m_labelParam == b.m_labelParam;
    }

    // Calls the function with what its form takes of the arguments. A distance-form function
    // takes a double; Call answers false (and calls nothing) when it would get another value.
    bool Call(int* answer, CVXJob* job, GetdataItem* items, void* value, const QString& label = {},
              GetdataParam param = {}) const;
    bool CallDistance(int* answer, CVXJob* job, GetdataItem* items, double* value, int units,
                      const QString& label = {}, GetdataParam param = {}) const;

private:
    template <class F>
    static constexpr auto AsPointer(F f)
    {
        if constexpr (std::is_convertible_v<F, GetdataValueFunc>)
            return static_cast<GetdataValueFunc>(f);
        else if constexpr (std::is_convertible_v<F, GetdataDistanceFunc>)
            return static_cast<GetdataDistanceFunc>(f);
        else if constexpr (std::is_convertible_v<F, GetdataLabelFunc>)
            return static_cast<GetdataLabelFunc>(f);
        else
            return static_cast<GetdataLabelParamFunc>(f);
    }

    Form m_form = None;
    GetdataValueFunc m_value = nullptr;
    GetdataDistanceFunc m_distance = nullptr;
    GetdataLabelFunc m_label = nullptr;
    GetdataLabelParamFunc m_labelParam = nullptr;
};

// One field of a dynamic dialog. Fields in the order callers know them.
struct GetdataItem {
    void* value = nullptr;        // the caller's variable; its type follows from the kind
    uint8_t kind = GD_TEXT;       // GetdataItemKind | GD_READONLY | GD_PRINT_BREAK
    GetdataParam param;
    QString label;                // beside the field; empty: none
    QString prompt;               // on the status line while the field has the focus
    GetdataFunc callback;         // after each accepted change, and once while the dialog is built
    const QString* choices = nullptr; // param texts of a toggle's choices
    GetdataFunc auxFunc;          // F12 and, for most kinds, a small button beside the field
    GetdataFunc initFunc;         // the dialog's Init button
    const char* page = nullptr;   // the page's name; null: "General"
    int reserved = 0;
};

// The extra button of GetdataDoModalWithCallback, and the header lines of
// GetdataDoModalWithHeaderLines (writes line lineIndex; the answer is not used).
using GetdataButtonFunc = void (*)(void* data);
using GetdataHeaderFunc = int (*)(CVXJob* job, GetdataItem* items, int lineIndex, QString* line, int displayUnits);
using GetdataHelpFunc = void (*)(int helpId);

// Fills info with "GETDATA Dialog Generator", "1.0.6" and the build number, and frees the
// library's texts at exit. size is not read.
void getdata_component_init(appinfo_struct* info, int size);
// The help function of the dialogs' Help button and F1; answers 1.
int GetdataHelpInit(GetdataHelpFunc help);

// Runs a dialog (or a property sheet, when the fields span pages) over the nItems items with the
// focus on item focusItem (outside the array: the first field of a lone dialog, none in a
// sheet). The caption is captionFormat formatted printf-style with the arguments (none when the
// format is null). Answers 1 after OK, -1 after Cancel, 0 otherwise (and for no items).
int GetdataDoModal(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem, const char* captionFormat,
                   std::span<const vx::PrintfArg> captionArgs);
// As GetdataDoModal, with a button labelled buttonLabel that calls callback(data) and then
// reloads every field. A null callback means no button.
int GetdataDoModalWithCallback(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                               GetdataButtonFunc callback, void* data, const char* buttonLabel,
                               const char* captionFormat, std::span<const vx::PrintfArg> captionArgs);
// As GetdataDoModal, with nHeaderLines lines of text above the fields (on the first page of a
// sheet), each written by headerFunc and rebuilt whenever the fields are refreshed.
int GetdataDoModalWithHeaderLines(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                                  int nHeaderLines, GetdataHeaderFunc headerFunc, const char* captionFormat,
                                  std::span<const vx::PrintfArg> captionArgs);

template <class... A>
int GetdataDoModal(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem, const char* captionFormat,
                   const A&... args)
{
    const std::array<vx::PrintfArg, sizeof...(A)> list{vx::PrintfArg(args)...};
    return GetdataDoModal(job, helpId, items, nItems, focusItem, captionFormat,
                          std::span<const vx::PrintfArg>(list.data(), list.size()));
}

template <class... A>
int GetdataDoModalWithCallback(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                               GetdataButtonFunc callback, void* data, const char* buttonLabel,
                               const char* captionFormat, const A&... args)
{
    const std::array<vx::PrintfArg, sizeof...(A)> list{vx::PrintfArg(args)...};
    return GetdataDoModalWithCallback(job, helpId, items, nItems, focusItem, callback, data, buttonLabel,
                                      captionFormat, std::span<const vx::PrintfArg>(list.data(), list.size()));
}

template <class... A>
int GetdataDoModalWithHeaderLines(CVXJob* job, int helpId, GetdataItem* items, int nItems, int focusItem,
                                  int nHeaderLines, GetdataHeaderFunc headerFunc, const char* captionFormat,
                                  const A&... args)
{
    const std::array<vx::PrintfArg, sizeof...(A)> list{vx::PrintfArg(args)...};
    return GetdataDoModalWithHeaderLines(job, helpId, items, nItems, focusItem, nHeaderLines, headerFunc,
                                         captionFormat, std::span<const vx::PrintfArg>(list.data(), list.size()));
}

// The Units dialog with currentUnits chosen (0 inches, 1 millimetres, 2 mils; outside 0 to
// nUnits - 1: inches); the choice after OK, currentUnits after Cancel.
int GetdataGetUnits(int currentUnits, int nUnits);

// One choice among nChoices, starting at current (at most nChoices - 1), with the label and the
// prompt, under the caption *caption taken literally. Answers the chosen index, or -1 after
// Cancel.
int prompted_get_toggle(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices,
                        int current, const QString* choices, const QString& label);
// prompted_get_toggle without a label.
int get_toggle(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices, int current,
               const QString* choices);
// Any number of choices: value holds nChoices bytes, 1 for a selected choice. Answers as
// GetdataDoModal.
int get_toggle_list(CVXJob* job, int helpId, const char** caption, const QString& prompt, int nChoices, char* value,
                    const QString* choices);
