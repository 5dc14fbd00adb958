<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Demo</name>
    <message>
        <source>The CAN hub tool with a simulated hub attached: its port is listed first and selected.</source>
        <translation>CAN 集线器工具，连着一个模拟的集线器：它的端口列在最前面并被选中。</translation>
    </message>
</context>
<context>
    <name>SimOptions</name>
    <message>
        <source>Version text of the 0xC2 reply (default V1.0).</source>
        <translation>0xC2 应答中的版本文字（默认 V1.0）。</translation>
    </message>
    <message>
        <source>Bus state in every 0x32 reply: 0 check, 1 normal, 2 shorted, 3 reversed, 4 not connected (default 1).</source>
        <translation>每个 0x32 应答中的总线状态：0 检查，1 正常，2 短接，3 反接，4 未连接（默认 1）。</translation>
    </message>
    <message>
        <source>CAN frames of the hub&apos;s own, per second; 0: none (default %1).</source>
        <translation>集线器自己每秒发出的 CAN 帧数；0：不发（默认 %1）。</translation>
    </message>
    <message>
        <source>Stop the traffic after this many frames; 0: never (default 0).</source>
        <translation>发出这么多帧后停止；0：不停（默认 0）。</translation>
    </message>
    <message>
        <source>Traffic with extended IDs (default standard).</source>
        <translation>发出的帧用扩展 ID（默认标准 ID）。</translation>
    </message>
    <message>
        <source>Traffic of remote frames (default data frames).</source>
        <translation>发出远程帧（默认数据帧）。</translation>
    </message>
    <message>
        <source>Data bytes per traffic data frame, 0 to 8 (default 8).</source>
        <translation>每个数据帧的数据字节数，0 到 8（默认 8）。</translation>
    </message>
    <message>
        <source>Channel the traffic comes in on, byte 6 of its 0x41 frames (default 0).</source>
        <translation>帧来自的通道，即 0x41 帧的第 6 字节（默认 0）。</translation>
    </message>
    <message>
        <source>Fault: send each reply in this many pieces (default 0: whole).</source>
        <translation>故障：每个应答分成这么多段发送（默认 0：整段）。</translation>
    </message>
    <message>
        <source>Gap between the pieces of a split reply (default 30).</source>
        <translation>分段应答各段之间的间隔（默认 30）。</translation>
    </message>
    <message>
        <source>Fault: wait this long before each reply (default 0).</source>
        <translation>故障：每个应答前等待这么久（默认 0）。</translation>
    </message>
    <message>
        <source>Fault: echoes of 0x31, 0x51 and 0xD1 carry one settings byte changed (the last payload byte).</source>
        <translation>故障：0x31、0x51 和 0xD1 的回显中改动一个设置字节（最后一个载荷字节）。</translation>
    </message>
    <message>
        <source>Fault: take every command but answer none.</source>
        <translation>故障：接收所有命令，但一个也不应答。</translation>
    </message>
    <message>
        <source>Fault: send these bytes after every frame, e.g. 00137f.</source>
        <translation>故障：每帧之后发送这些字节，如 00137f。</translation>
    </message>
    <message>
        <source>Kind of traffic: numbered (IDs and data count up) or engine (a vehicle&apos;s frames as docs/demo.dbc reads them; ignores --extended, --remote and --data-length) (default numbered).</source>
        <translation>流量的种类：numbered（ID 与数据递增）或 engine（车辆的帧，按 docs/demo.dbc 解读；忽略 --extended、--remote 和 --data-length）（默认 numbered）。</translation>
    </message>
</context>
</TS>
