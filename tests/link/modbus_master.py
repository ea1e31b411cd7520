#!/usr/bin/python3
"""A Modbus RTU master that nobody here wrote (pymodbus): reads holding
register ADDRESS of unit UNIT on PORT and prints its value, or what went
wrong on stderr with exit status 1. Usage: modbus_master.py PORT UNIT ADDRESS"""
import sys

port, unit, address = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
try:
    from pymodbus.client import ModbusSerialClient  # pymodbus 3
    client = ModbusSerialClient(port=port, baudrate=9600, timeout=3)
    ask = lambda: client.read_holding_registers(address, 1, slave=unit)
except ImportError:
    from pymodbus.client.sync import ModbusSerialClient  # pymodbus 2
    client = ModbusSerialClient(method="rtu", port=port, baudrate=9600, timeout=3)
    ask = lambda: client.read_holding_registers(address, 1, unit=unit)

if not client.connect():
    sys.exit("cannot open " + port)
answer = ask()
client.close()
if answer.isError():
    sys.exit("error: " + str(answer))
print(answer.registers[0])
