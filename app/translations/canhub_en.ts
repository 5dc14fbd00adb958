<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>CAN 集线器配置与监视工具。</source>
        <translation>Configuration and monitoring tool for a CAN hub.</translation>
    </message>
    <message>
        <source>串口名或路径（如 COM5、/dev/ttyUSB0、/dev/pts/7），列在“端口号：”最前面，第一个被选中。</source>
        <translation>Serial port names or paths (such as COM5, /dev/ttyUSB0, /dev/pts/7), listed first in &quot;Port:&quot;, the first one selected.</translation>
    </message>
    <message>
        <source>[端口…]</source>
        <translation>[ports…]</translation>
    </message>
    <message>
        <source>从第一个字节起把帧记录表的每一帧记录到 FILE（格式按文件后缀，默认 candump 日志）。</source>
        <translation>Record every frame of the frame log to FILE (in the format of its suffix, else a candump log) from the first byte.</translation>
    </message>
    <message>
        <source>窗口的语言：zh（中文）或 en（英文）；默认按系统的语言。</source>
        <translation>The window&apos;s language: zh (Chinese) or en (English); by default the system&apos;s.</translation>
    </message>
    <message>
        <source>：--lang 只能是 zh 或 en，不是“%1”</source>
        <translation>: --lang takes zh or en, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>：没有可用的图形显示。请在桌面会话中运行，或在没有显示的机器上用 xvfb-run 运行：xvfb-run </source>
        <translation>: no graphical display is available. Run it in a desktop session, or on a machine without a display under xvfb-run: xvfb-run </translation>
    </message>
    <message>
        <source>启动时打开“帧跟踪”窗口（它总是从程序启动起记下每一帧）。</source>
        <translation>Open the &quot;Frame trace&quot; window at the start (it holds every frame from the program&apos;s start whether open or not).</translation>
    </message>
    <message>
        <source>用 DBC 文件 FILE 在“帧跟踪”中解码帧（可多次给出）。</source>
        <translation>Decode frames in the &quot;Frame trace&quot; with the DBC file FILE (may be given more than once).</translation>
    </message>
    <message>
        <source>在一个自己的“帧跟踪”窗口中打开 CAN 日志 FILE（任何支持的格式，可多次给出）。</source>
        <translation>Open the CAN log FILE (any format supported) in a &quot;Frame trace&quot; window of its own (may be given more than once).</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>启动时“波特率：”选 RATE（1200 到 115200）。</source>
        <translation>Select RATE (1200 to 115200) in &quot;Baud rate:&quot; at the start.</translation>
    </message>
    <message>
        <source>--baud 只能是 %1，不是“%2”</source>
        <translation>--baud takes %1, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>不恢复上次退出时的窗口、工具窗口和 DBC 文件，从默认设置开始。</source>
        <translation>Start from the defaults: do not restore the windows, tool windows and DBC files the last run left.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>DbcEncode</name>
    <message>
        <source>%1超出范围[%2, %3]</source>
        <translation>%1 is out of the range [%2, %3]</translation>
    </message>
    <message>
        <source>“%1”不是数</source>
        <translation>“%1” is not a number</translation>
    </message>
    <message>
        <source>“%1”既不是数也不是%2的值名称</source>
        <translation>“%1” is neither a number nor a value name of %2</translation>
    </message>
    <message>
        <source>%1的系数为0</source>
        <translation>the factor of %1 is 0</translation>
    </message>
    <message>
        <source>%1中没有信号%2</source>
        <translation>%1 has no signal %2</translation>
    </message>
    <message>
        <source>%1超出%2的%3字节</source>
        <translation>%1 runs past the %3 bytes of %2</translation>
    </message>
    <message>
        <source>%1不在复用器的这个值下</source>
        <translation>%1 is not sent for this multiplexor value</translation>
    </message>
</context>
<context>
    <name>DbcParser</name>
    <message>
        <source>名称</source>
        <translation>a name</translation>
    </message>
    <message>
        <source>整数</source>
        <translation>an integer</translation>
    </message>
    <message>
        <source>数</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>a string</translation>
    </message>
    <message>
        <source>以“&quot;”结束的字符串</source>
        <translation>a string ending in &apos;&quot;&apos;</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>关键字</source>
        <translation>a keyword</translation>
    </message>
    <message>
        <source>32位的ID</source>
        <translation>a 32-bit ID</translation>
    </message>
    <message>
        <source>“:”</source>
        <translation>&quot;:&quot;</translation>
    </message>
    <message>
        <source>1到64的信号长度</source>
        <translation>a signal length of 1 to 64</translation>
    </message>
    <message>
        <source>“0”或“1”</source>
        <translation>&quot;0&quot; or &quot;1&quot;</translation>
    </message>
    <message>
        <source>“+”或“-”</source>
        <translation>&quot;+&quot; or &quot;-&quot;</translation>
    </message>
    <message>
        <source>接收节点名称</source>
        <translation>a receiving node&apos;s name</translation>
    </message>
    <message>
        <source>BO_、SG_、BU_、EV_或字符串</source>
        <translation>BO_, SG_, BU_, EV_ or a string</translation>
    </message>
    <message>
        <source>“;”</source>
        <translation>&quot;;&quot;</translation>
    </message>
    <message>
        <source>%1 第%2行第%3列：应为%4</source>
        <translation>%1 line %2, column %3: expected %4</translation>
    </message>
    <message>
        <source>29位的扩展ID</source>
        <translation>an extended ID of 29 bits</translation>
    </message>
    <message>
        <source>11位的标准ID（扩展ID另加0x80000000）</source>
        <translation>a standard ID of 11 bits (an extended ID has 0x80000000 added)</translation>
    </message>
    <message>
        <source>复用值</source>
        <translation>a multiplexor value</translation>
    </message>
    <message>
        <source>信号名称</source>
        <translation>a signal name</translation>
    </message>
    <message>
        <source>数或字符串</source>
        <translation>a number or a string</translation>
    </message>
    <message>
        <source>BO_、SG_、BU_、EV_或值</source>
        <translation>BO_, SG_, BU_, EV_ or a value</translation>
    </message>
    <message>
        <source>“0”、“1”或“2”</source>
        <translation>“0”, “1” or “2”</translation>
    </message>
    <message>
        <source>，跳过“%1”</source>
        <translation>, skipped “%1”</translation>
    </message>
    <message>
        <source>文件中没有报文</source>
        <translation>the file holds no message</translation>
    </message>
    <message>
        <source>%1位的信号</source>
        <translation>a signal of %1 bits</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>无法导出到 %1：%2</source>
        <translation>Cannot export to %1: %2</translation>
    </message>
</context>
<context>
    <name>FormReaders</name>
    <message>
        <source>%1含有非十六进制字符“%2”，没有发送</source>
        <translation>%1 holds the character &quot;%2&quot;, which is not hex; nothing was sent</translation>
    </message>
    <message>
        <source>请选择帧ID类型和检查模式</source>
        <translation>Please choose the frame ID type and the check mode</translation>
    </message>
    <message>
        <source>Can%1的检查时间应为21~65534</source>
        <translation>The check interval of Can%1 must be 21 to 65534</translation>
    </message>
    <message>
        <source>透传ID偏移超出范围</source>
        <translation>Transparent ID offset out of range</translation>
    </message>
    <message>
        <source>请检查透传设置</source>
        <translation>Please check the transparent settings</translation>
    </message>
    <message>
        <source>Please Check the FrameFormat and FrameID</source>
        <translation>Please Check the FrameFormat and FrameID</translation>
    </message>
    <message>
        <source>帧ID</source>
        <translation>The frame ID</translation>
    </message>
    <message>
        <source>发送区</source>
        <translation>The send window</translation>
    </message>
    <message>
        <source>输入扩展帧ID超出范围</source>
        <translation>Extended frame ID out of range</translation>
    </message>
    <message>
        <source>输入标准帧ID超出范围</source>
        <translation>Standard frame ID out of range</translation>
    </message>
    <message>
        <source>扩展帧ID长度和帧类型不匹配</source>
        <translation>The extended frame ID does not match the frame type in length</translation>
    </message>
    <message>
        <source>标准帧ID长度和帧类型不匹配</source>
        <translation>The standard frame ID does not match the frame type in length</translation>
    </message>
    <message>
        <source>数据长度超过8</source>
        <translation>More than 8 data bytes</translation>
    </message>
    <message>
        <source>透传帧类型设置和帧类型不匹配</source>
        <translation>The transparent frame type does not match the frame type</translation>
    </message>
    <message>
        <source>帧ID长度和帧类型不匹配</source>
        <translation>The frame ID does not match the frame type in length</translation>
    </message>
    <message>
        <source>数据长度不为8</source>
        <translation>The data is not 8 bytes</translation>
    </message>
</context>
<context>
    <name>FrameRecorder</name>
    <message>
        <source>文件已被删除</source>
        <translation>the file was deleted</translation>
    </message>
    <message>
        <source>写入不完整</source>
        <translation>incomplete write</translation>
    </message>
</context>
<context>
    <name>HubSession</name>
    <message>
        <source>配置成功<byte value="xd"/>
</source>
        <translation> configured<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>配置失败<byte value="xd"/>
</source>
        <translation> configuration failed<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>数据透传设置失败<byte value="xd"/>
</source>
        <translation>Transparent setting failed<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>数据透传设置成功<byte value="xd"/>
</source>
        <translation>Transparent setting saved<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>数据透传打开<byte value="xd"/>
</source>
        <translation>Transparent mode on<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>数据透传关闭<byte value="xd"/>
</source>
        <translation>Transparent mode off<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>读取固件版本成功
</source>
        <translation>Firmware version read
</translation>
    </message>
    <message>
        <source>系统复位成功
</source>
        <translation>System reset done
</translation>
    </message>
    <message>
        <source>系统复位失败
</source>
        <translation>System reset failed
</translation>
    </message>
    <message>
        <source>保存设置（%1）</source>
        <translation>Save settings (%1)</translation>
    </message>
    <message>
        <source>串口已断开<byte value="xd"/>
</source>
        <translation>Serial port disconnected<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>接收缓冲区已满，丢弃最早的%1字节<byte value="xd"/>
</source>
        <translation>Receive buffer full: dropped the oldest %1 bytes<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>CAN通道0</source>
        <translation>CAN channel 0</translation>
    </message>
    <message>
        <source>CAN通道1</source>
        <translation>CAN channel 1</translation>
    </message>
    <message>
        <source>CAN通道2</source>
        <translation>CAN channel 2</translation>
    </message>
    <message>
        <source>CAN通道3</source>
        <translation>CAN channel 3</translation>
    </message>
    <message>
        <source>CAN通道4</source>
        <translation>CAN channel 4</translation>
    </message>
    <message>
        <source>UART通道</source>
        <translation>UART channel</translation>
    </message>
    <message>
        <source>CAN波特率：5Kbps</source>
        <translation>CAN bit rate: 5 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:10Kbps</source>
        <translation>CAN bit rate: 10 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:20Kbps</source>
        <translation>CAN bit rate: 20 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:25Kbps</source>
        <translation>CAN bit rate: 25 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:50Kbps</source>
        <translation>CAN bit rate: 50 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:100Kbps</source>
        <translation>CAN bit rate: 100 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:125Kbps</source>
        <translation>CAN bit rate: 125 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:250Kbps</source>
        <translation>CAN bit rate: 250 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:500Kbps</source>
        <translation>CAN bit rate: 500 kbps</translation>
    </message>
    <message>
        <source>CAN波特率:4800bps</source>
        <translation>Baud rate: 4800 bps</translation>
    </message>
    <message>
        <source>CAN波特率:9600bps</source>
        <translation>Baud rate: 9600 bps</translation>
    </message>
    <message>
        <source>CAN波特率:19200bps</source>
        <translation>Baud rate: 19200 bps</translation>
    </message>
    <message>
        <source>CAN波特率:38400bps</source>
        <translation>Baud rate: 38400 bps</translation>
    </message>
    <message>
        <source>CAN波特率:57600Kbps</source>
        <translation>Baud rate: 57600 bps</translation>
    </message>
    <message>
        <source>CAN波特率:115200bps</source>
        <translation>Baud rate: 115200 bps</translation>
    </message>
    <message>
        <source>CAN波特率:128000bps</source>
        <translation>Baud rate: 128000 bps</translation>
    </message>
    <message>
        <source>CAN波特率:230400bps</source>
        <translation>Baud rate: 230400 bps</translation>
    </message>
    <message>
        <source>CAN波特率:256000bps</source>
        <translation>Baud rate: 256000 bps</translation>
    </message>
    <message>
        <source>转发都CAN0</source>
        <translation>Forwards to CAN0</translation>
    </message>
    <message>
        <source>不转发到CAN0</source>
        <translation>Does not forward to CAN0</translation>
    </message>
    <message>
        <source>转发都CAN1</source>
        <translation>Forwards to CAN1</translation>
    </message>
    <message>
        <source>不转发到CAN1</source>
        <translation>Does not forward to CAN1</translation>
    </message>
    <message>
        <source>转发都CAN2</source>
        <translation>Forwards to CAN2</translation>
    </message>
    <message>
        <source>不转发到CAN2</source>
        <translation>Does not forward to CAN2</translation>
    </message>
    <message>
        <source>转发都CAN3</source>
        <translation>Forwards to CAN3</translation>
    </message>
    <message>
        <source>不转发到CAN3</source>
        <translation>Does not forward to CAN3</translation>
    </message>
    <message>
        <source>转发都CAN4</source>
        <translation>Forwards to CAN4</translation>
    </message>
    <message>
        <source>不转发到CAN4</source>
        <translation>Does not forward to CAN4</translation>
    </message>
    <message>
        <source>转发到串口</source>
        <translation>Forwards to the serial port</translation>
    </message>
    <message>
        <source>不转发到串口</source>
        <translation>Does not forward to the serial port</translation>
    </message>
    <message>
        <source>单次检查模式</source>
        <translation>Check once</translation>
    </message>
    <message>
        <source>循环检查模式</source>
        <translation>Check cyclically</translation>
    </message>
    <message>
        <source>无检查模式</source>
        <translation>No check</translation>
    </message>
    <message>
        <source>总线检查状态</source>
        <translation>Bus being checked</translation>
    </message>
    <message>
        <source>正常通信状态</source>
        <translation>Communicating normally</translation>
    </message>
    <message>
        <source>线路短接状态</source>
        <translation>Line shorted</translation>
    </message>
    <message>
        <source>线路反接状态</source>
        <translation>Line reversed</translation>
    </message>
    <message>
        <source>线路未连接状态</source>
        <translation>Line not connected</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended frame</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard frame</translation>
    </message>
    <message>
        <source>检查时间为0x</source>
        <translation>Check interval 0x</translation>
    </message>
    <message>
        <source>开启透传</source>
        <translation>Transparent mode on</translation>
    </message>
    <message>
        <source>关闭透传</source>
        <translation>Transparent mode off</translation>
    </message>
    <message>
        <source>扩展帧偏移:</source>
        <translation>Extended frame offset: </translation>
    </message>
    <message>
        <source>标准帧偏移:</source>
        <translation>Standard frame offset: </translation>
    </message>
    <message>
        <source>集线器%1秒内没有应答：</source>
        <translation>The hub did not answer within %1 s: </translation>
    </message>
    <message>
        <source>查询配置（%1）</source>
        <translation>Query (%1)</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>集线器系统复位</source>
        <translation>Hub system reset</translation>
    </message>
    <message>
        <source>透传设置</source>
        <translation>Transparent setting</translation>
    </message>
    <message>
        <source>转发通道设置保存成功</source>
        <translation>Forwarding channels saved</translation>
    </message>
</context>
<context>
    <name>LogFileFilter</name>
    <message>
        <source>CAN 日志 (%1)</source>
        <translation>CAN logs (%1)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>LogTrace</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>显示日期时间</source>
        <translation>Show date and time</translation>
    </message>
    <message>
        <source>时间显示为本地日期和时刻，而不是从文件第一帧起的秒数</source>
        <translation>Times as local dates and clock times instead of seconds from the file&apos;s first frame</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 不是 %2 格式的 CAN 日志：%3</source>
        <translation>%1 is not a CAN log of the %2 format: %3</translation>
    </message>
    <message>
        <source>已取消，读入 %1 帧</source>
        <translation>Cancelled, %1 frames read</translation>
    </message>
    <message>
        <source>读入 %1 帧</source>
        <translation>%1 frames read</translation>
    </message>
    <message>
        <source>；文件从第 %1 字节起无法读取，其后未读</source>
        <translation>; the file cannot be read from byte %1 on, the rest was not read</translation>
    </message>
    <message>
        <source>；%1 行无法读取，已跳过：第 %2 行</source>
        <translation>; %1 lines could not be read and were skipped: line %2</translation>
    </message>
    <message>
        <source>打开日志</source>
        <translation>Open log</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>background-color: rgb(255, 255, 255);</source>
        <translation>background-color: rgb(255, 255, 255);</translation>
    </message>
    <message>
        <source>接收窗口</source>
        <translation>Receive window</translation>
    </message>
    <message>
        <source>                                       Can 集线器设置</source>
        <translation>                                       CAN hub settings</translation>
    </message>
    <message>
        <source>CAN0接口：</source>
        <translation>CAN0:</translation>
    </message>
    <message>
        <source>CAN1接口：</source>
        <translation>CAN1:</translation>
    </message>
    <message>
        <source>CAN2接口：</source>
        <translation>CAN2:</translation>
    </message>
    <message>
        <source>CAN3接口：</source>
        <translation>CAN3:</translation>
    </message>
    <message>
        <source>CAN4接口：</source>
        <translation>CAN4:</translation>
    </message>
    <message>
        <source>UART接口：</source>
        <translation>UART:</translation>
    </message>
    <message>
        <source>    波特率</source>
        <translation>    Rate</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>5Kpbs</source>
        <translation>5Kpbs</translation>
    </message>
    <message>
        <source>10Kpbs</source>
        <translation>10Kpbs</translation>
    </message>
    <message>
        <source>20Kpbs</source>
        <translation>20Kpbs</translation>
    </message>
    <message>
        <source>25Kpbs</source>
        <translation>25Kpbs</translation>
    </message>
    <message>
        <source>50Kpbs</source>
        <translation>50Kpbs</translation>
    </message>
    <message>
        <source>100Kpbs</source>
        <translation>100Kpbs</translation>
    </message>
    <message>
        <source>125Kpbs</source>
        <translation>125Kpbs</translation>
    </message>
    <message>
        <source>250Kpbs</source>
        <translation>250Kpbs</translation>
    </message>
    <message>
        <source>500Kpbs</source>
        <translation>500Kpbs</translation>
    </message>
    <message>
        <source>5Kbps</source>
        <translation>5Kbps</translation>
    </message>
    <message>
        <source>10Kbps</source>
        <translation>10Kbps</translation>
    </message>
    <message>
        <source>20Kbps</source>
        <translation>20Kbps</translation>
    </message>
    <message>
        <source>25Kbps</source>
        <translation>25Kbps</translation>
    </message>
    <message>
        <source>50Kbps</source>
        <translation>50Kbps</translation>
    </message>
    <message>
        <source>100Kbps</source>
        <translation>100Kbps</translation>
    </message>
    <message>
        <source>125Kbps</source>
        <translation>125Kbps</translation>
    </message>
    <message>
        <source>250Kbps</source>
        <translation>250Kbps</translation>
    </message>
    <message>
        <source>500Kbps</source>
        <translation>500Kbps</translation>
    </message>
    <message>
        <source>4800bps</source>
        <translation>4800bps</translation>
    </message>
    <message>
        <source>9600bps</source>
        <translation>9600bps</translation>
    </message>
    <message>
        <source>19200bps</source>
        <translation>19200bps</translation>
    </message>
    <message>
        <source>38400bps</source>
        <translation>38400bps</translation>
    </message>
    <message>
        <source>57600bps</source>
        <translation>57600bps</translation>
    </message>
    <message>
        <source>115200bps</source>
        <translation>115200bps</translation>
    </message>
    <message>
        <source>128000bps</source>
        <translation>128000bps</translation>
    </message>
    <message>
        <source>230400bps</source>
        <translation>230400bps</translation>
    </message>
    <message>
        <source>256000bps</source>
        <translation>256000bps</translation>
    </message>
    <message>
        <source>        Can 接口转换设置</source>
        <translation>        CAN routing</translation>
    </message>
    <message>
        <source>CAN1接口</source>
        <translation>CAN1</translation>
    </message>
    <message>
        <source>CAN2接口</source>
        <translation>CAN2</translation>
    </message>
    <message>
        <source>CAN3接口</source>
        <translation>CAN3</translation>
    </message>
    <message>
        <source>CAN4接口</source>
        <translation>CAN4</translation>
    </message>
    <message>
        <source>UART接口</source>
        <translation>UART</translation>
    </message>
    <message>
        <source>CAN0接口</source>
        <translation>CAN0</translation>
    </message>
    <message>
        <source>Can0总线检查时间间隔</source>
        <translation>Can0 bus check interval</translation>
    </message>
    <message>
        <source>Can1总线检查时间间隔</source>
        <translation>Can1 bus check interval</translation>
    </message>
    <message>
        <source>Can2总线检查时间间隔</source>
        <translation>Can2 bus check interval</translation>
    </message>
    <message>
        <source>Can3总线检查时间间隔</source>
        <translation>Can3 bus check interval</translation>
    </message>
    <message>
        <source>Can4总线检查时间间隔</source>
        <translation>Can4 bus check interval</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>数据转发设置</source>
        <translation>Save forwarding</translation>
    </message>
    <message>
        <source>font: 87 9pt &quot;Arial Black&quot;;
</source>
        <translation>font: 87 9pt &quot;Arial Black&quot;;
</translation>
    </message>
    <message>
        <source>数据转发Can0</source>
        <translation>Forward to Can0</translation>
    </message>
    <message>
        <source>数据转发Can1</source>
        <translation>Forward to Can1</translation>
    </message>
    <message>
        <source>数据转发Can2</source>
        <translation>Forward to Can2</translation>
    </message>
    <message>
        <source>数据转发Can3</source>
        <translation>Forward to Can3</translation>
    </message>
    <message>
        <source>数据转发Can4</source>
        <translation>Forward to Can4</translation>
    </message>
    <message>
        <source>透传设置</source>
        <translation>Transparent setting</translation>
    </message>
    <message>
        <source>font: 8pt &quot;Angsana New&quot;;
font: 87 9pt &quot;Arial Black&quot;;</source>
        <translation>font: 8pt &quot;Angsana New&quot;;
font: 87 9pt &quot;Arial Black&quot;;</translation>
    </message>
    <message>
        <source>   透传开关：</source>
        <translation>   Transparent:</translation>
    </message>
    <message>
        <source>TransOpen</source>
        <translation>TransOpen</translation>
    </message>
    <message>
        <source>TransOff</source>
        <translation>TransOff</translation>
    </message>
    <message>
        <source>透传帧类型：</source>
        <translation>Transparent ID type:</translation>
    </message>
    <message>
        <source>stdandard</source>
        <translation>stdandard</translation>
    </message>
    <message>
        <source>extended</source>
        <translation>extended</translation>
    </message>
    <message>
        <source>透传帧ID偏移位：</source>
        <translation>Transparent ID offset:</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>1200</source>
        <translation>1200</translation>
    </message>
    <message>
        <source>2400</source>
        <translation>2400</translation>
    </message>
    <message>
        <source>4800</source>
        <translation>4800</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <source>数据位：</source>
        <translation>Data bits:</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>停止位：</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>开始/停止</source>
        <translation>Start/Stop</translation>
    </message>
    <message>
        <source>集线器系统复位</source>
        <translation>Reset hub</translation>
    </message>
    <message>
        <source>帧类型：</source>
        <translation>Frame type:</translation>
    </message>
    <message>
        <source>Dataframe</source>
        <translation>Dataframe</translation>
    </message>
    <message>
        <source>RemoteFrame</source>
        <translation>RemoteFrame</translation>
    </message>
    <message>
        <source>帧ID类型：</source>
        <translation>ID type:</translation>
    </message>
    <message>
        <source>检查模式：</source>
        <translation>Check mode:</translation>
    </message>
    <message>
        <source>OnceCheck</source>
        <translation>OnceCheck</translation>
    </message>
    <message>
        <source>CycleCheck</source>
        <translation>CycleCheck</translation>
    </message>
    <message>
        <source>NoCheck</source>
        <translation>NoCheck</translation>
    </message>
    <message>
        <source>帧ID：</source>
        <translation>Frame ID:</translation>
    </message>
    <message>
        <source>查询配置</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>CAN0</source>
        <translation>CAN0</translation>
    </message>
    <message>
        <source>CAN1</source>
        <translation>CAN1</translation>
    </message>
    <message>
        <source>CAN2</source>
        <translation>CAN2</translation>
    </message>
    <message>
        <source>CAN3</source>
        <translation>CAN3</translation>
    </message>
    <message>
        <source>CAN4</source>
        <translation>CAN4</translation>
    </message>
    <message>
        <source>UART</source>
        <translation>UART</translation>
    </message>
    <message>
        <source>透传配置查询</source>
        <translation>Transparent settings</translation>
    </message>
    <message>
        <source>发送窗口：</source>
        <translation>Send window:</translation>
    </message>
    <message>
        <source>16进制发送</source>
        <translation>Send as hex</translation>
    </message>
    <message>
        <source>发送数据</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>清空接收</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>请选择FrameType</source>
        <translation>Please choose the FrameType</translation>
    </message>
    <message>
        <source>请选择CheckMode</source>
        <translation>Please choose the CheckMode</translation>
    </message>
    <message>
        <source>请检查设置时间</source>
        <translation>Please check the interval</translation>
    </message>
    <message>
        <source>请检查FrameType</source>
        <translation>Please check the FrameType</translation>
    </message>
    <message>
        <source>请检查CheckMode</source>
        <translation>Please check the CheckMode</translation>
    </message>
    <message>
        <source>请检查时间设置</source>
        <translation>Please check the interval setting</translation>
    </message>
    <message>
        <source>发送区总是按十六进制读取，与此框无关</source>
        <translation>The send window is always read as hex, whatever this box says</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Serial port open failed</source>
        <translation>Serial port open failed</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>Please open the serial port</source>
        <translation>Please open the serial port</translation>
    </message>
    <message>
        <source>请选择查询内容</source>
        <translation>Please choose what to query</translation>
    </message>
    <message>
        <source>请打开串口</source>
        <translation>Please open the serial port</translation>
    </message>
    <message>
        <source>标准帧偏移0~5位，偏移超出范围</source>
        <translation>A standard frame offset is 0 to 5 bits; this one is out of range</translation>
    </message>
    <message>
        <source>扩展帧ID：偏移0-3位</source>
        <translation>Extended frame ID: the offset is 0 to 3 bits</translation>
    </message>
    <message>
        <source>没有要保存的通道：每个通道的波特率都是“NO”</source>
        <translation>No channel to save: every channel&apos;s rate is &quot;NO&quot;</translation>
    </message>
    <message>
        <source>请点击转发数据按钮保存设置</source>
        <translation>Please press &quot;Save forwarding&quot; first</translation>
    </message>
    <message>
        <source>未列入“端口号：”的端口（点击列表可列出全部端口）：</source>
        <translation>Ports not listed in &quot;Port:&quot; (click the list to list them all): </translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>载入配置…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>集线器配置 (*.json);;所有文件 (*)</source>
        <translation>Hub profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存到 %1：%2</source>
        <translation>Cannot save to %1: %2</translation>
    </message>
    <message>
        <source>配置已保存：%1</source>
        <translation>Profile saved: %1</translation>
    </message>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 不是集线器配置：%2</source>
        <translation>%1 is not a hub profile: %2</translation>
    </message>
    <message>
        <source>配置已载入：%1，按“保存设置”写入集线器</source>
        <translation>Profile loaded: %1; press &quot;Save settings&quot; to store it in the hub</translation>
    </message>
    <message>
        <source>配置中各通道的帧ID类型或检查模式不同，表单显示第一个通道的</source>
        <translation>The profile&apos;s channels differ in ID type or check mode; the form shows the first channel&apos;s</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>发送列表…</source>
        <translation>Send list…</translation>
    </message>
    <message>
        <source>回放日志…</source>
        <translation>Replay log…</translation>
    </message>
    <message>
        <source>保存为文本…</source>
        <translation>Save as text…</translation>
    </message>
    <message>
        <source>无法记录到 %1：%2</source>
        <translation>Cannot record to %1: %2</translation>
    </message>
    <message>
        <source>开始记录：%1</source>
        <translation>Recording started: %1</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>记录文件 %1 写入失败：%2，记录已停止</source>
        <translation>Writing the recording %1 failed: %2; the recording stopped</translation>
    </message>
    <message>
        <source>停止记录：%1，已写入 %2 帧</source>
        <translation>Recording stopped: %1, %2 frames written</translation>
    </message>
    <message>
        <source>保存为文本</source>
        <translation>Save as text</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>帧跟踪</source>
        <translation>Frame trace</translation>
    </message>
    <message>
        <source>无法载入 DBC 文件 %1：%2</source>
        <translation>Cannot load the DBC file %1: %2</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>数据方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>帧类型</source>
        <translation>Frame type</translation>
    </message>
    <message>
        <source>帧ID类型</source>
        <translation>ID type</translation>
    </message>
    <message>
        <source>帧ID</source>
        <translation>Frame ID</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>打开日志…</source>
        <translation>Open log…</translation>
    </message>
    <message>
        <source>打开日志</source>
        <translation>Open log</translation>
    </message>
    <message>
        <source>网络共享…</source>
        <translation>Network share…</translation>
    </message>
    <message>
        <source>网络共享已停止</source>
        <translation>Network share stopped</translation>
    </message>
    <message>
        <source>无法开始网络共享：%1</source>
        <translation>Cannot start the network share: %1</translation>
    </message>
    <message>
        <source>网络共享已开始：socketcand 在 %1:%2，can0 至 can4；此协议没有身份验证</source>
        <translation>Network share started: socketcand on %1:%2, can0 to can4; the protocol has no authentication</translation>
    </message>
    <message>
        <source>网络共享 %1:%2：%3个客户端</source>
        <translation>Network share %1:%2: %3 clients</translation>
    </message>
</context>
<context>
    <name>OverviewModel</name>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>周期(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>报文</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>PlotWindow</name>
    <message>
        <source>信号绘图</source>
        <translation>Signal plot</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>共用坐标轴</source>
        <translation>Shared axis</translation>
    </message>
    <message>
        <source>添加字节或位：123:2（字节2）  123:12|4（位12起4位）</source>
        <translation>Add a byte or bits: 123:2 (byte 2)  123:12|4 (4 bits from bit 12)</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出PNG…</source>
        <translation>Export PNG…</translation>
    </message>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出PNG</source>
        <translation>Export PNG</translation>
    </message>
    <message>
        <source>PNG 图像 (*.png);;所有文件 (*)</source>
        <translation>PNG images (*.png);;All files (*)</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>%1 字节%2</source>
        <translation>%1 byte %2</translation>
    </message>
    <message>
        <source>%1 位%2|%3</source>
        <translation>%1 bits %2|%3</translation>
    </message>
    <message>
        <source>应为 ID:字节 或 ID:起始位|位数，如 123:2 或 123:12|4</source>
        <translation>Expected ID:byte or ID:start bit|bits, such as 123:2 or 123:12|4</translation>
    </message>
    <message>
        <source>ID %1 超出范围</source>
        <translation>ID %1 is out of range</translation>
    </message>
    <message>
        <source>位须在 0 到 63 之间，位数 1 到 64</source>
        <translation>Bits must lie from 0 to 63, 1 to 64 of them</translation>
    </message>
    <message>
        <source>时间 (s)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>无法写入该文件</source>
        <translation>The file cannot be written</translation>
    </message>
</context>
<context>
    <name>PortFailure</name>
    <message>
        <source>没有选择端口：“端口号：”列表是空的。</source>
        <translation>No port chosen: the &quot;Port:&quot; list is empty.</translation>
    </message>
    <message>
        <source>找不到端口 %1。</source>
        <translation>Port %1 not found.</translation>
    </message>
    <message>
        <source>没有打开端口 %1 的权限。</source>
        <translation>No permission to open port %1.</translation>
    </message>
    <message>
        <source>端口 %1 正被其他程序占用。</source>
        <translation>Port %1 is in use by another program.</translation>
    </message>
    <message>
        <source>端口 %1 打不开。</source>
        <translation>Port %1 cannot be opened.</translation>
    </message>
    <message>
        <source>（系统：%1）</source>
        <translation> (system: %1)</translation>
    </message>
    <message>
        <source>在 Debian 上，只有 dialout 组的用户能打开串口：运行 sudo adduser $USER dialout，然后重新登录。</source>
        <translation>On Debian only members of the dialout group may open serial ports: run sudo adduser $USER dialout, then log in again.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Rivevo V1.0</source>
        <translation>Rivevo V1.0</translation>
    </message>
</context>
<context>
    <name>ReceiveWindow</name>
    <message>
        <source>接收←</source>
        <translation>RX←</translation>
    </message>
</context>
<context>
    <name>ReplayWindow</name>
    <message>
        <source>回放日志</source>
        <translation>Replay log</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>串口能承受的最快速度</source>
        <translation>As fast as the serial line takes</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>全部；或如 100-1FF,321</source>
        <translation>All; or such as 100-1FF,321</translation>
    </message>
    <message>
        <source>日志文件：</source>
        <translation>Log file:</translation>
    </message>
    <message>
        <source>速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>最长停顿：</source>
        <translation>Longest pause:</translation>
    </message>
    <message>
        <source>hub 的帧发往：</source>
        <translation>Send hub frames to:</translation>
    </message>
    <message>
        <source>只回放 ID：</source>
        <translation>Only IDs:</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ID 过滤应为十六进制 ID 或范围，如 100-1FF,321</source>
        <translation>The ID filter takes hex IDs or ranges, such as 100-1FF,321</translation>
    </message>
    <message>
        <source>无法回放 %1：%2</source>
        <translation>Cannot replay %1: %2</translation>
    </message>
    <message>
        <source>速度太快：超出了串口的速率，按串口的速度回放</source>
        <translation>Too fast for the serial line: replaying at the line&apos;s pace</translation>
    </message>
    <message>
        <source>跳过无法读取的行：%1</source>
        <translation>Skipped unreadable lines: %1</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>已发送 %1/%2 帧，已用 %3 秒，剩余 %4 秒</source>
        <translation>%1/%2 frames sent, %3 s played, %4 s left</translation>
    </message>
    <message>
        <source>文件从第 %1 字节起无法读取，其后未回放</source>
        <translation>The file cannot be read from byte %1 on; the rest was not replayed</translation>
    </message>
</context>
<context>
    <name>SendListWindow</name>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>目标通道</source>
        <translation>Targets</translation>
    </message>
    <message>
        <source>周期(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>发送列表</source>
        <translation>Send list</translation>
    </message>
    <message>
        <source>添加行</source>
        <translation>Add row</translation>
    </message>
    <message>
        <source>删除行</source>
        <translation>Remove row</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>全部开始</source>
        <translation>Start all</translation>
    </message>
    <message>
        <source>全部停止</source>
        <translation>Stop all</translation>
    </message>
    <message>
        <source>周期太短：这些帧超出了串口的速率，按串口的速度发送</source>
        <translation>Periods too short for the serial line: these frames go at the line&apos;s pace</translation>
    </message>
    <message>
        <source>第%1行：%2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>扩展帧ID超出范围</source>
        <translation>Extended frame ID out of range</translation>
    </message>
    <message>
        <source>标准帧ID超出范围</source>
        <translation>Standard frame ID out of range</translation>
    </message>
    <message>
        <source>数据不是十六进制字节</source>
        <translation>The data is not hex bytes</translation>
    </message>
    <message>
        <source>数据长度超过8</source>
        <translation>More than 8 data bytes</translation>
    </message>
    <message>
        <source>目标通道应为 can0 到 can4，如 can0,can2</source>
        <translation>Targets are can0 to can4, such as can0,can2</translation>
    </message>
    <message>
        <source>周期应为正的毫秒数</source>
        <translation>The period is a positive number of milliseconds</translation>
    </message>
    <message>
        <source>次数应为0（不限）或正数</source>
        <translation>The count is 0 (no limit) or a positive number</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>添加DBC报文行</source>
        <translation>Add DBC message row</translation>
    </message>
    <message>
        <source>第%1行：DBC文件中没有报文%2</source>
        <translation>Row %1: the DBC files have no message %2</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>格式错误</source>
        <translation>is not a settings file</translation>
    </message>
    <message>
        <source>设置文件 %1 %2，本次使用默认设置，退出时重写</source>
        <translation>The settings file %1 %2; starting from the defaults, it is written anew on quit</translation>
    </message>
</context>
<context>
    <name>SignalModel</name>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>原始值</source>
        <translation>Raw value</translation>
    </message>
    <message>
        <source>数值表</source>
        <translation>Value table</translation>
    </message>
    <message>
        <source>（缺失：超出帧的数据）</source>
        <translation>(missing: beyond the data of the frame)</translation>
    </message>
    <message>
        <source>超出范围 [%1, %2]</source>
        <translation>out of range [%1, %2]</translation>
    </message>
</context>
<context>
    <name>TraceFilter</name>
    <message>
        <source>无法识别的条件“%1”：应为 ID、ID:掩码（十六进制）、~ID、rx、tx 或通道名</source>
        <translation>Unknown term &quot;%1&quot;: expected an ID, ID:mask (hex), ~ID, rx, tx or a channel name</translation>
    </message>
    <message>
        <source>“%1”超出 29 位扩展 ID</source>
        <translation>&quot;%1&quot; is beyond a 29-bit extended ID</translation>
    </message>
    <message>
        <source>“%1”超出 11 位标准 ID</source>
        <translation>&quot;%1&quot; is beyond an 11-bit standard ID</translation>
    </message>
</context>
<context>
    <name>TraceModel</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>帧类型</source>
        <translation>Frame type</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>间隔(ms)</source>
        <translation>Gap (ms)</translation>
    </message>
    <message>
        <source>标准数据帧</source>
        <translation>Standard data</translation>
    </message>
    <message>
        <source>标准远程帧</source>
        <translation>Standard remote</translation>
    </message>
    <message>
        <source>扩展数据帧</source>
        <translation>Extended data</translation>
    </message>
    <message>
        <source>扩展远程帧</source>
        <translation>Extended remote</translation>
    </message>
    <message>
        <source>（损坏）</source>
        <translation> (damaged)</translation>
    </message>
    <message>
        <source>损坏的帧：校验字节不对、ID 不全或数据超过 8 字节；不会记录或导出</source>
        <translation>Damaged frame: wrong check byte, ID cut short or more than 8 data bytes; never recorded or exported</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>报文</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>TraceWindow</name>
    <message>
        <source>帧跟踪</source>
        <translation>Frame trace</translation>
    </message>
    <message>
        <source>过滤：123  1F0:7F0  ~7DF  12345678  rx  tx  can0  hub</source>
        <translation>Filter: 123  1F0:7F0  ~7DF  12345678  rx  tx  can0  hub</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>复制为 candump 日志</source>
        <translation>Copy as candump log</translation>
    </message>
    <message>
        <source>以空格或逗号分隔：ID 或 ID:掩码（十六进制，3 位以内为标准 ID，更长为扩展 ID），~ID 排除，rx / tx，通道名 can0…can4、uart、hub。同类条件任一满足即可，不同类都须满足。</source>
        <translation>Terms apart by spaces or commas: an ID or ID:mask (hex; up to 3 digits a standard ID, longer an extended one), ~ID to leave one out, rx / tx, channel names can0…can4, uart, hub. Any term of a kind may match; every kind given must.</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>已存 %1 帧，显示 %2 帧</source>
        <translation>%1 frames held, %2 shown</translation>
    </message>
    <message>
        <source>；只保留最新的帧，已丢弃最早的 %1 帧</source>
        <translation>; only the newest are kept, the oldest %1 frames dropped</translation>
    </message>
    <message>
        <source>；概览已满 %1 个 ID，%2 帧的新 ID 未列出</source>
        <translation>; the overview is full at %1 IDs, %2 frames of new IDs not listed</translation>
    </message>
    <message>
        <source>已导出 %1 行到 %2</source>
        <translation>%1 lines exported to %2</translation>
    </message>
    <message>
        <source>（%1 个损坏的帧未导出）</source>
        <translation> (%1 damaged frames not exported)</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>载入DBC…</source>
        <translation>Load DBC…</translation>
    </message>
    <message>
        <source>导出信号…</source>
        <translation>Export signals…</translation>
    </message>
    <message>
        <source>帧跟踪 — %1</source>
        <translation>Frame trace — %1</translation>
    </message>
    <message>
        <source>已导出 %1 帧的信号到 %2</source>
        <translation>Signals of %1 frames exported to %2</translation>
    </message>
    <message>
        <source>载入DBC</source>
        <translation>Load DBC</translation>
    </message>
    <message>
        <source>DBC 文件 (*.dbc);;所有文件 (*)</source>
        <translation>DBC files (*.dbc);;All files (*)</translation>
    </message>
    <message>
        <source>无法载入 %1：%2</source>
        <translation>Cannot load %1: %2</translation>
    </message>
    <message>
        <source>导出信号</source>
        <translation>Export signals</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>DBC：跳过%1处…</source>
        <translation>DBC: %1 skipped…</translation>
    </message>
    <message>
        <source>DBC 警告</source>
        <translation>DBC warnings</translation>
    </message>
    <message>
        <source>DBC 文件中有%1处读不懂，已跳过，其余照常载入。</source>
        <translation>%1 statements of the DBC files could not be read and were skipped; the rest loaded.</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Plot</translation>
    </message>
</context>
<context>
    <name>WindowSettings</name>
    <message>
        <source>无法再次载入 DBC 文件 %1：%2</source>
        <translation>Cannot load the DBC file %1 again: %2</translation>
    </message>
    <message>
        <source>发送列表的 DBC 报文行按原来的字节恢复为普通行，DBC 文件中已没有其报文或所设的信号：%1</source>
        <translation>Send list rows of DBC messages restored as plain rows of the bytes they sent, the DBC files no longer having their message or the signals set: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>第%1行 %2</source>
        <translation>row %1 %2</translation>
    </message>
    <message>
        <source>绘图窗口的信号已不在 DBC 文件中，未恢复：%1</source>
        <translation>Plot signals not restored, the DBC files no longer having them: %1</translation>
    </message>
</context>
<context>
    <name>WindowStatus</name>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>显示：开</source>
        <translation>Display: on</translation>
    </message>
    <message>
        <source>显示：关（仍在记录）</source>
        <translation>Display: off (still recording)</translation>
    </message>
    <message>
        <source>未记录</source>
        <translation>Not recording</translation>
    </message>
    <message>
        <source>记录：%1，已写入 %2 帧</source>
        <translation>Recording: %1, %2 frames written</translation>
    </message>
    <message>
        <source>接收 %1 帧，发送 %2 帧，%3 帧/秒，校验错 %4，丢弃 %5 字节</source>
        <translation>Received %1 frames, sent %2, %3 frames/s, %4 damaged, dropped %5 bytes</translation>
    </message>
</context>
</TS>
