#include "CQL60HWI.h"

#include <cstring>

#include "CQL60.h"
#include "CQL60Util.h"
#include "DeviceDiscovery.h"
#include "Firmware.h"
#include "KeyConfigRecord.h"

CQL60HWI::CQL60HWI()
{
    std::memset(m_version, 0, sizeof(m_version));
}

CQL60HWI::~CQL60HWI()
{
    __closeDev();
}

CQL60HWI::CQL60HWI(const CQL60HWI& other) = default;
CQL60HWI& CQL60HWI::operator=(const CQL60HWI& other) = default;

bool CQL60HWI::__createDev()
{
    if (m_util)
        return true;
    CQL60Util* util = findAndOpenDevice();
    if (!util)
        return false;
    m_util.reset(util);
    m_keyboard = std::make_shared<CQL60>(util);
    return true;
}

bool CQL60HWI::__closeDev()
{
    // The keyboard object points at the I/O object: it goes first.
    m_keyboard.reset();
    m_util.reset();
    return true;
}

bool CQL60HWI::DetectDevice()
{
    return walkHidInterfaces([](const std::u16string& path) { return isKeyboardPath(path); });
}

bool CQL60HWI::DetectOpenDevice()
{
    if (!m_util)
        return false;
    const std::u16string& mine = m_util->devicePath();
    return walkHidInterfaces([&](const std::u16string& path) { return path == mine; });
}

int CQL60HWI::DetectDeviceType()
{
    int type = 0;
    walkHidInterfaces([&](const std::u16string& path) {
        type = deviceTypeOfPath(path);
        return type != 0;
    });
    return type;
}

int CQL60HWI::DetectDeviceForMac()
{
    return walkHidInterfaces([](const std::u16string& path) { return isMacModePath(path); }) ? 1 : 0;
}

bool CQL60HWI::ReadKeyboardVersion(WCHAR* buffer)
{
    return is_open() && m_util->readVersion(buffer);
}

WCHAR* CQL60HWI::getHardwareVersion()
{
    std::memset(m_version, 0, sizeof(m_version));
    if (is_open())
        m_util->readVersion(m_version);
    return m_version;
}

static bool valid_slot(int level, int key)
{
    return level >= 0 && level < HWI_LAYERS && key >= 1 && key <= HWI_KEYS_PER_LAYER;
}

bool CQL60HWI::setKeyConfiguration(int level, int key, const int* record, int count)
{
    if (!is_open() || !valid_slot(level, key))
        return false;
    std::unique_ptr<CKeyDefine> def = keyDefineFromRecord(level + 1, key, record, count);
    if (!def)
        return false;
    m_keyboard->setDefinition(CQL60::slotOf(level + 1, key), std::move(def));
    return true;
}

bool CQL60HWI::getKeyConfiguration(int level, int key, int* record, int capacity)
{
    if (!is_open() || !valid_slot(level, key))
        return false;
    keyDefineToRecord(m_keyboard->definition(CQL60::slotOf(level + 1, key)), record, capacity);
    return true;
}

bool CQL60HWI::prepare()
{
    if (!is_open())
        return false;
    m_keyboard->clearDefinitions();
    return true;
}

bool CQL60HWI::writeKeyConfigurationToDev(HWND progressWnd, int keysPerLayer, int layers)
{
    return is_open() && m_keyboard->writeKeyDefines(progressWnd, keysPerLayer, layers);
}

bool CQL60HWI::readKeyDefinationFromDev(HWND progressWnd)
{
    return is_open() && m_keyboard->readKeyDefines(progressWnd);
}

bool CQL60HWI::setKeyboardLightArea(const int* colors)
{
    if (!is_open() || !colors)
        return false;
    BYTE* light = m_keyboard->lightBytes();
    for (int i = 0; i < HWI_LIGHT_BYTES; ++i)
        light[i] = static_cast<BYTE>(colors[i] & 0xff);
    return m_keyboard->writeLightBytes();
}

bool CQL60HWI::readKeyLightFromDev()
{
    return is_open() && m_keyboard->readLightBytes();
}

bool CQL60HWI::getKeyboardLightArea(int* colors)
{
    if (!is_open() || !colors)
        return false;
    const BYTE* light = m_keyboard->lightBytes();
    for (int i = 0; i < HWI_LIGHT_BYTES; ++i)
        colors[i] = light[i];
    return true;
}

bool CQL60HWI::getPressCounterFromDev(int* counters)
{
    if (!is_open() || !counters)
        return false;
    const bool ok = m_keyboard->readPressCounter();
    // The buffer goes to the caller whatever the read gave: 108 little-endian signed counts.
    const BYTE* bytes = m_keyboard->counterBytes();
    for (int i = 0; i < HWI_COUNTER_BYTES / 4; ++i) {
        const uint32_t v = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                           static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
        counters[i] = static_cast<int32_t>(v);
    }
    return ok;
}

bool CQL60HWI::WriteFirmwareToKeyboard(const char* text, int length, HWND progressWnd)
{
    return is_open() && sendFirmwareText(m_util.get(), text, length, progressWnd);
}
