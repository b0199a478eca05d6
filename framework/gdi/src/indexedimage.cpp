/*
 * Sizes an indexed picture to zeroed rows, counting negative dimensions as zero, and fills its
 * whole buffer with one index.
 */
#include "vxgdi/indexedimage.h"

#include <algorithm>

void IndexedImage::Resize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = IndexedStride(m_width);
    m_bits.assign(std::size_t(m_stride) * std::size_t(m_height), 0);
}

void IndexedImage::Fill(uint8_t index)
{
    std::fill(m_bits.begin(), m_bits.end(), index);
}
