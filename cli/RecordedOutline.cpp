#include "RecordedOutline.h"

void CRecordedOutline::OnOutlineLine(
    const char* text, size_t length, int line, COLORREF color, bool isInclude)
{
    uint32_t stored = length < LONG_LINE ? static_cast<uint32_t>(length) : LONG_LINE;
    if (stored == LONG_LINE)
        m_longLengths.push_back(length);
    m_records.push_back(Record {stored, line, color, isInclude});
    m_text.append(text, length);
}

void CRecordedOutline::Replay(COutlineSink& sink, int lineBase) const
{
    size_t offset = 0;
    size_t longLine = 0;
    for (const Record& record : m_records) {
        size_t length = record.length == LONG_LINE ? m_longLengths[longLine++] : record.length;
        sink.OnOutlineLine(
            m_text.data() + offset, length, lineBase + record.line, record.color, record.isInclude);
        offset += length;
    }
}

void CRecordedOutline::Clear()
{
    const size_t KEPT = 256 * 1024;
    m_records.clear();
    m_longLengths.clear();
    m_text.clear();
    if (m_text.capacity() > KEPT)
        std::string().swap(m_text);
    if (m_records.capacity() * sizeof(Record) > KEPT)
        std::vector<Record>().swap(m_records);
}
