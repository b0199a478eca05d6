#pragma once
// The selection categories of the editing library: whether points (category 1, mask bit 0) and
// lines (category 2, mask bit 1) can be selected. The main frame's Include Points and Include
// Lines commands go through this seam; the editing library's selection criteria take its place
// once that library is part of the program. Until then the stand-in below keeps the mask with
// the library's rule: it refuses to leave no category selectable.

class IVXSelectionCategories {
public:
    virtual ~IVXSelectionCategories() = default;
    virtual int GetSelectionMask() const = 0;
    // False when the change is refused; the mask is then unchanged.
    virtual bool SetIsSelectable(int category, bool selectable) = 0;
};

class CVXSelectionCategoriesStandIn : public IVXSelectionCategories {
public:
    int GetSelectionMask() const override { return m_mask; }
    bool SetIsSelectable(int category, bool selectable) override;

private:
    int m_mask = 3;
};

// Not owned; null restores the stand-in. Returns the previous one.
IVXSelectionCategories* VXSetSelectionCategories(IVXSelectionCategories* categories);
IVXSelectionCategories& VXSelectionCategories();
