/*
 * Builds each OS service once through its factory and hands out their raw pointers as a Platform,
 * which stay valid only while this object lives.
 */
#include "PlatformServices.h"

PlatformServices::PlatformServices()
    : m_echo(createIcmpEcho())
    , m_serialPorts(createSerialPorts())
    , m_launcher(createProgramLauncher())
    , m_http(createHttpClient())
    , m_urlOpener(createUrlOpener())
    , m_modbus(createModbusTransportFactory())
    , m_modbusServer(createModbusServerFactory())
{}

PlatformServices::~PlatformServices() = default;

// A fresh value on each call; it owns none of its pointers.
Platform PlatformServices::platform() const
{
    Platform p;
    p.echo = m_echo.get();
    p.serialPorts = m_serialPorts.get();
    p.launcher = m_launcher.get();
    p.http = m_http.get();
    p.urlOpener = m_urlOpener.get();
    p.modbus = m_modbus.get();
    p.modbusServer = m_modbusServer.get();
    return p;
}
