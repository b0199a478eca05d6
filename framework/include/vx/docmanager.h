#pragma once
// The document manager: its templates, File > New and File > Open, the file dialog and the
// recent-file list.

#include <QString>

#include <memory>
#include <vector>

namespace vx {

class DocTemplate;
class Document;
class RecentFileList;

// File dialog flags.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

// The framework's dialog titles (string ids, with built-in texts when the table has none).
inline constexpr int AFX_IDS_OPENFILE = 0xF004;
inline constexpr int AFX_IDS_SAVEFILE = 0xF005;
QString FrameworkString(int id);

class DocManager {
public:
    DocManager();
    virtual ~DocManager();
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    DocTemplate* GetFirstTemplate() const { return m_templates.empty() ? nullptr : m_templates.front().get(); }
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return m_templates; }

    // Not owned; null: paths are not remembered.
    void SetRecentFileList(RecentFileList* list) { m_recent = list; }
    RecentFileList* GetRecentFileList() const { return m_recent; }

    virtual void OnFileNew();
    virtual void OnFileOpen();
    // The file dialog (Ui::FileDialog): name is the initial name in and the choice out.
    virtual bool DoPromptFileName(QString& name, int titleId, unsigned flags, bool open, DocTemplate* docTemplate);
    // A document whose path equals the clean absolute path is only activated; otherwise the
    // first template opens the file.
    virtual Document* OpenDocumentFile(const QString& path);
    // Command ID_FILE_MRU_FILE1 + index: opens the entry; a failed open drops it from the list.
    bool OnOpenRecentFile(int index);

    bool SaveAllModified();
    // Each document's OnCloseDocument, without a question.
    void CloseAllDocuments(bool endSession);
    int GetOpenDocumentCount() const;

private:
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    RecentFileList* m_recent = nullptr;
};

} // namespace vx
