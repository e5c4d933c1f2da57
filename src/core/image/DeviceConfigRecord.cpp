/*
 * Puts a DeviceConfigRecord back to its reset values and compares two records field by field.
 * ResetDeviceConfig zeroes every parameter, writes the non-zero reset values, mirrors the address
 * and port into their copies and zeroes all three tables. The equality operators nest: a record
 * compares its parameters and each table, and std::array equality applies the entry operators
 * element by element.
 */
#include "DeviceConfigRecord.h"

void ResetDeviceConfig(DeviceConfigRecord &record)
{
    ParameterFields &p = record.DeviceParameters;
    // Assigning a value-initialised ParameterFields zeroes every member first, FixedOctets and the
    // counts included. Nothing from an earlier compile survives a reset.
    p = ParameterFields();
    p.BaudRate = 125000;
    p.Fixed12 = 9600;
    p.Fixed24 = 1;
    p.IpAddress = {192, 168, 0, 10};
    p.SubnetMask = {255, 255, 255, 0};
    // This is the same gateway that ReadCommunicationSettings writes when the gateway is not
    // enabled.
    p.Gateway = {255, 255, 255, 255};
    p.Fixed52 = 10000;
    p.TcpPort = 10001;
    p.Fixed60 = 9600;
    p.Fixed264 = 10;
    p.Fixed300 = 9600;
    p.Fixed312 = 0xBAC0;
    // The device keeps a second copy of the address and the port, equal to the first.
    p.TcpPortCopy = p.TcpPort;
    // The copies must be assigned after the originals above; assigned earlier, they would keep the
    // zeros from the reset.
    p.IpAddressCopy = p.IpAddress;
    p.SubnetMaskCopy = p.SubnetMask;
    p.GatewayCopy = p.Gateway;

    // SlaveCount, ReadCount and WriteCount were already zeroed with the parameters, so these
    // zeroed entries are not counted.
    record.SlaveTable.fill(SlaveEntry());
    record.ReadTable.fill(RegisterEntry());
    record.WriteTable.fill(RegisterEntry());
}

bool operator==(const SlaveEntry &a, const SlaveEntry &b)
{
    return a.SlaveId == b.SlaveId && a.InputBytes == b.InputBytes && a.OutputBytes == b.OutputBytes &&
           a.InputOffset == b.InputOffset && a.OutputOffset == b.OutputOffset;
}

bool operator==(const RegisterEntry &a, const RegisterEntry &b)
{
    return a.RegisterIndex == b.RegisterIndex && a.LoPart == b.LoPart && a.HiPart == b.HiPart &&
           a.SlaveIndex == b.SlaveIndex;
}

bool operator==(const ParameterFields &a, const ParameterFields &b)
{
    // Every member is listed, the Fixed ones too. A field added to ParameterFields must be added
    // here, or a comparison will ignore it.
    return a.BaudRate == b.BaudRate && a.Fixed12 == b.Fixed12 && a.Fixed24 == b.Fixed24 && a.IpAddress == b.IpAddress &&
           a.SubnetMask == b.SubnetMask && a.Gateway == b.Gateway && a.Fixed52 == b.Fixed52 && a.TcpPort == b.TcpPort &&
           a.TcpPortCopy == b.TcpPortCopy && a.Fixed60 == b.Fixed60 && a.ConstantBytes == b.ConstantBytes &&
           a.SlaveCount == b.SlaveCount && a.MasterId == b.MasterId && a.SlaveTableAddress == b.SlaveTableAddress &&
           a.Fixed264 == b.Fixed264 && a.Fixed300 == b.Fixed300 && a.Fixed312 == b.Fixed312 &&
           a.IpAddressCopy == b.IpAddressCopy && a.SubnetMaskCopy == b.SubnetMaskCopy &&
           a.GatewayCopy == b.GatewayCopy && a.ReadCount == b.ReadCount && a.WriteCount == b.WriteCount &&
           a.ReadTableAddress == b.ReadTableAddress && a.WriteTableAddress == b.WriteTableAddress &&
           a.SlaveStateRegister == b.SlaveStateRegister && a.InterscanDelay == b.InterscanDelay &&
           a.FixedOctets == b.FixedOctets && a.Fixed2040 == b.Fixed2040;
}

bool operator==(const DeviceConfigRecord &a, const DeviceConfigRecord &b)
{
    return a.DeviceParameters == b.DeviceParameters && a.SlaveTable == b.SlaveTable && a.ReadTable == b.ReadTable &&
           a.WriteTable == b.WriteTable;
}
