<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于LED控制软件</source>
        <translation>About LED Sign Controller</translation>
    </message>
    <message>
        <source>LED控制软件</source>
        <translation>LED Sign Controller</translation>
    </message>
    <message>
        <source>LED 显示屏编辑与控制</source>
        <translation>Editing and control of LED signs</translation>
    </message>
</context>
<context>
    <name>AlignToolbar</name>
    <message>
        <source>对齐</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Align Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Align Right</translation>
    </message>
    <message>
        <source>垂直居中</source>
        <translation>Center Vertically</translation>
    </message>
</context>
<context>
    <name>BoundedFile</name>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>无法打开（%1）</source>
        <translation>cannot open (%1)</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件大于 %1</source>
        <translation>file larger than %1</translation>
    </message>
    <message>
        <source>读取失败（%1）</source>
        <translation>read failed (%1)</translation>
    </message>
</context>
<context>
    <name>CDiaSetScrennSys</name>
    <message>
        <source>屏参已设置，但无法写入 %1，下次启动时不会保留</source>
        <translation>The screen settings are applied, but %1 cannot be written: the next start will not keep them</translation>
    </message>
</context>
<context>
    <name>CardCommands</name>
    <message>
        <source>打开串口失败！请检查串口</source>
        <translation>Could not open the serial port! Please check the port</translation>
    </message>
    <message>
        <source>连接卡失败！请检查卡是否已经连接！</source>
        <translation>Could not reach the card! Please check that it is connected!</translation>
    </message>
    <message>
        <source>校时成功！</source>
        <translation>Clock synchronized!</translation>
    </message>
    <message>
        <source>串口打开失败，请检查串口！</source>
        <translation>Could not open the serial port, please check the port!</translation>
    </message>
    <message>
        <source>连接卡失败</source>
        <translation>Could not reach the card</translation>
    </message>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
    <message>
        <source>打开串口失败！请检查串口。</source>
        <translation>Could not open the serial port! Please check the port.</translation>
    </message>
    <message>
        <source>连接控制卡失败，请检查控制卡是否正常。</source>
        <translation>Could not reach the control card, please check that it works.</translation>
    </message>
    <message>
        <source>强制开机命令执行失败。请重试！</source>
        <translation>Force on failed. Please try again!</translation>
    </message>
    <message>
        <source>强制开机命令成功</source>
        <translation>Force on done</translation>
    </message>
    <message>
        <source>强制关机命令执行失败。请重试！</source>
        <translation>Force off failed. Please try again!</translation>
    </message>
    <message>
        <source>强制关机命令成功</source>
        <translation>Force off done</translation>
    </message>
    <message>
        <source>定时开关机命令，发送失败。请重试！</source>
        <translation>Sending the power schedule failed. Please try again!</translation>
    </message>
    <message>
        <source>定时开关机设置成功</source>
        <translation>Power schedule set</translation>
    </message>
</context>
<context>
    <name>CardFinding</name>
    <message>
        <source>COM%1 %2：控制卡没有应答</source>
        <translation>COM%1 %2: the control card does not answer</translation>
    </message>
    <message>
        <source>%1 在 %2 应答</source>
        <translation>%1 answers on %2</translation>
    </message>
    <message>
        <source>%1 的控制卡应答了未知型号 0x%2</source>
        <translation>The card on %1 answered with an unknown model 0x%2</translation>
    </message>
    <message>
        <source>未找到控制卡</source>
        <translation>No control card found</translation>
    </message>
    <message>
        <source>控制卡：%1，时间 %2</source>
        <translation>Card: %1, time %2</translation>
    </message>
    <message>
        <source>没有找到任何串口或网络端口。</source>
        <translation>No serial or network port found.</translation>
    </message>
    <message>
        <source>已询问的端口：</source>
        <translation>Ports asked:</translation>
    </message>
    <message>
        <source>未找到控制卡，请检查串口是否连接！</source>
        <translation>No control card found, please check the serial connection!</translation>
    </message>
    <message>
        <source>友情提示！</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>端口管理…</source>
        <translation>Ports…</translation>
    </message>
</context>
<context>
    <name>CardLimits</name>
    <message>
        <source>提示：数据为空或者字体过大超出显示区域！</source>
        <translation>Note: no data, or the font is too large for the area!</translation>
    </message>
    <message>
        <source>提示：S卡最大支持255屏，请减少数据或增大屏幕！</source>
        <translation>Note: S cards take at most 255 screens; reduce the data or enlarge the screen!</translation>
    </message>
    <message>
        <source>提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！</source>
        <translation>Note: M1 and M2 cards take at most 49 screens; reduce the data or enlarge the screen!</translation>
    </message>
    <message>
        <source>提示：添加数据太多，请减少数据量！</source>
        <translation>Note: too much data, please reduce it!</translation>
    </message>
    <message>
        <source>提示：项目中的 %1 张图片共有 %2 百万像素，超过 %3 百万像素，请缩小或减少图片！</source>
        <translation>Note: the %1 pictures of the project have %2 million pixels together, more than %3 million; please make them smaller or use fewer!</translation>
    </message>
</context>
<context>
    <name>CardRanges</name>
    <message>
        <source>KV-S1卡控制范围：32*16--512*128</source>
        <translation>KV-S1 card range: 32*16--512*128</translation>
    </message>
    <message>
        <source>KV-S2卡控制范围：32*16--768*128</source>
        <translation>KV-S2 card range: 32*16--768*128</translation>
    </message>
    <message>
        <source>KV-S3卡控制范围：32*16--1024*128</source>
        <translation>KV-S3 card range: 32*16--1024*128</translation>
    </message>
    <message>
        <source>KV-M1卡控制范围：32*16--1024*64</source>
        <translation>KV-M1 card range: 32*16--1024*64</translation>
    </message>
    <message>
        <source>KV-M2卡(室内)控制范围：32*16--512*128</source>
        <translation>KV-M2 card (indoor) range: 32*16--512*128</translation>
    </message>
    <message>
        <source>KV-M2卡(室外)控制范围：32*16--1024*64</source>
        <translation>KV-M2 card (outdoor) range: 32*16--1024*64</translation>
    </message>
    <message>
        <source>控制卡控制范围：%1*%2--%3*%4</source>
        <translation>control card range: %1*%2--%3*%4</translation>
    </message>
    <message>
        <source>提示：屏幕尺寸超出</source>
        <translation>Note: the screen size is outside the </translation>
    </message>
    <message>
        <source>提示：屏幕宽度%1点不是8的倍数，控制卡无法显示！</source>
        <translation>Note: the screen width of %1 dots is not a multiple of 8; the card cannot show it!</translation>
    </message>
</context>
<context>
    <name>CardTask</name>
    <message>
        <source>%1：正在与控制卡通讯…</source>
        <translation>%1: talking to the control card…</translation>
    </message>
    <message>
        <source>%1：%2（%3）</source>
        <translation>%1: %2 (%3)</translation>
    </message>
</context>
<context>
    <name>ClockPanel</name>
    <message>
        <source>单 行</source>
        <translation>One line</translation>
    </message>
    <message>
        <source>双行样式一</source>
        <translation>Two lines, style 1</translation>
    </message>
    <message>
        <source>双行样式二</source>
        <translation>Two lines, style 2</translation>
    </message>
    <message>
        <source>三行样式一</source>
        <translation>Three lines, style 1</translation>
    </message>
    <message>
        <source>三行样式二</source>
        <translation>Three lines, style 2</translation>
    </message>
    <message>
        <source>节点名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>时间样式</source>
        <translation>Clock style</translation>
    </message>
    <message>
        <source>示例</source>
        <translation>Sample</translation>
    </message>
</context>
<context>
    <name>CmdSend</name>
    <message>
        <source>发送失败</source>
        <translation>Send failed</translation>
    </message>
    <message>
        <source>发送完成</source>
        <translation>Send complete</translation>
    </message>
</context>
<context>
    <name>CmdSetText</name>
    <message>
        <source>无法读取文件 %1：%2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>文本有 %1 个字符，超过 %2 个，没有写入</source>
        <translation>The text has %1 characters, more than %2; nothing was written</translation>
    </message>
    <message>
        <source>无法保存项目文件 %1：%2</source>
        <translation>Cannot save the project file %1: %2</translation>
    </message>
    <message>
        <source>“%1”字号 %2 行高 %3 点，超过区域高度 %4 点，屏上无法显示；字号 %5 可以放下</source>
        <translation>“%1” at %2 pt is %3 dots high, taller than the area&apos;s %4 dots, and cannot be shown; %5 pt would fit</translation>
    </message>
    <message>
        <source>文本超过%1个字符，超出的部分没有载入。</source>
        <translation>The text has more than %1 characters; the rest was not loaded.</translation>
    </message>
    <message>
        <source>文件 %1 不是 RTF 文档或文本文件</source>
        <translation>%1 is not an RTF document or a text file</translation>
    </message>
</context>
<context>
    <name>EnterMode</name>
    <message>
        <source>立即显示</source>
        <translation>Show at once</translation>
    </message>
    <message>
        <source>向左连续移动</source>
        <translation>Scroll left</translation>
    </message>
    <message>
        <source>向右连续移动</source>
        <translation>Scroll right</translation>
    </message>
    <message>
        <source>向上连续移动</source>
        <translation>Scroll up</translation>
    </message>
    <message>
        <source>向下连续移动</source>
        <translation>Scroll down</translation>
    </message>
    <message>
        <source>向左移动</source>
        <translation>Move left</translation>
    </message>
    <message>
        <source>向右移动</source>
        <translation>Move right</translation>
    </message>
    <message>
        <source>向上移动</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>向下移动</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>向左拉幕</source>
        <translation>Wipe left</translation>
    </message>
    <message>
        <source>向右拉幕</source>
        <translation>Wipe right</translation>
    </message>
    <message>
        <source>从中间向两边拉幕</source>
        <translation>Wipe out from the middle</translation>
    </message>
    <message>
        <source>从两边向中间拉幕</source>
        <translation>Wipe in from the sides</translation>
    </message>
    <message>
        <source>向上拉幕</source>
        <translation>Wipe up</translation>
    </message>
    <message>
        <source>向下拉幕</source>
        <translation>Wipe down</translation>
    </message>
    <message>
        <source>向左百叶窗</source>
        <translation>Blinds left</translation>
    </message>
    <message>
        <source>向右百叶窗</source>
        <translation>Blinds right</translation>
    </message>
    <message>
        <source>向上百叶窗</source>
        <translation>Blinds up</translation>
    </message>
    <message>
        <source>向下百叶窗</source>
        <translation>Blinds down</translation>
    </message>
    <message>
        <source>逐字飞入-推荐24号字</source>
        <translation>Fly in by character (24 pt)</translation>
    </message>
    <message>
        <source>闪烁</source>
        <translation>Blink</translation>
    </message>
</context>
<context>
    <name>FontChoice</name>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>褐红色</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>橄榄色</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>藏青色</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>水鸭色</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>灰色</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>银色</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>酸橙色</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>紫红色</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>浅绿色</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>粗偏斜体</source>
        <translation>Bold Italic</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
</context>
<context>
    <name>FontDialog</name>
    <message>
        <source>示例</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字体(&amp;F)：</source>
        <translation>&amp;Font:</translation>
    </message>
    <message>
        <source>字形(&amp;Y)：</source>
        <translation>Font st&amp;yle:</translation>
    </message>
    <message>
        <source>大小(&amp;S)：</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>删除线(&amp;K)</source>
        <translation>Stri&amp;keout</translation>
    </message>
    <message>
        <source>下划线(&amp;U)</source>
        <translation>&amp;Underline</translation>
    </message>
    <message>
        <source>颜色(&amp;C)：</source>
        <translation>&amp;Color:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FormatToolbar</name>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>删除线</source>
        <translation>Strikeout</translation>
    </message>
</context>
<context>
    <name>ImportNotes</name>
    <message>
        <source>未知格式</source>
        <translation>unknown format</translation>
    </message>
    <message>
        <source>第 %1 张图片（%2）：此格式无法显示，未载入</source>
        <translation>Picture %1 (%2): this format cannot be shown; left out</translation>
    </message>
    <message>
        <source>第 %1 张图片（%2）：数据已损坏，未载入</source>
        <translation>Picture %1 (%2): the data is damaged; left out</translation>
    </message>
    <message>
        <source>%1 个隐藏字符不显示，未载入</source>
        <translation>%1 hidden characters are not shown; left out</translation>
    </message>
    <message>
        <source>第 %1 张图片（%2）：数据或像素超过上限，未载入</source>
        <translation>Picture %1 (%2): more data or pixels than a picture may have; left out</translation>
    </message>
    <message>
        <source>第 %1 张图片（%2）：文档的图片像素总数已超过上限，未载入</source>
        <translation>Picture %1 (%2): the document&apos;s pictures already reach the total number of pixels allowed; left out</translation>
    </message>
</context>
<context>
    <name>LinkOptions</name>
    <message>
        <source>%1：控制卡没有应答</source>
        <translation>%1: the control card does not answer</translation>
    </message>
    <message>
        <source>未找到控制卡，请检查串口是否连接！</source>
        <translation>No control card found, please check the serial connection!</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>LED控制软件</source>
        <translation>LED Sign Controller</translation>
    </message>
    <message>
        <source>要打开的项目文件 (.pro)</source>
        <translation>the project file to open (.pro)</translation>
    </message>
    <message>
        <source>ledsign: --lang 只接受 en 或 zh，而不是 &quot;%1&quot;
</source>
        <translation>ledsign: --lang takes en or zh, not &quot;%1&quot;
</translation>
    </message>
    <message>
        <source>界面语言：en（英文）或 zh（中文）；默认为编辑器“语言”菜单中所选，未选时随系统区域设置</source>
        <translation>interface language: en (English) or zh (Chinese); by default the one chosen in the editor&apos;s Language menu, else the system locale&apos;s</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新建(&amp;N)	</source>
        <translation>&amp;New	</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>保存 (&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>另存为 (&amp;A)</source>
        <translation>Save &amp;As</translation>
    </message>
    <message>
        <source>关    闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>操作(&amp;T)</source>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>添加节目(&amp;P)</source>
        <translation>Add &amp;Program</translation>
    </message>
    <message>
        <source>添加单行(&amp;D)</source>
        <translation>Add Single &amp;Line</translation>
    </message>
    <message>
        <source>添加多行(&amp;M)</source>
        <translation>Add &amp;Multi-line</translation>
    </message>
    <message>
        <source>添加时间(&amp;T)</source>
        <translation>Add &amp;Clock</translation>
    </message>
    <message>
        <source>预览(R)</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>对时(&amp;X)</source>
        <translation>S&amp;ync Clock</translation>
    </message>
    <message>
        <source>发送(&amp;S)</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>设置(&amp;V)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>设置屏参(&amp;P)</source>
        <translation>Screen &amp;Parameters</translation>
    </message>
    <message>
        <source>系统复位(&amp;R)</source>
        <translation>&amp;Reset Card</translation>
    </message>
    <message>
        <source>开关机(&amp;Q)</source>
        <translation>&amp;Power</translation>
    </message>
    <message>
        <source>强制开机(&amp;O)</source>
        <translation>Force &amp;On</translation>
    </message>
    <message>
        <source>强制关机(&amp;C)</source>
        <translation>Force O&amp;ff</translation>
    </message>
    <message>
        <source>定时开关机(&amp;K)</source>
        <translation>Power &amp;Schedule</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于控制卡软件</source>
        <translation>About the Controller</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>添加节目</source>
        <translation>Add Program</translation>
    </message>
    <message>
        <source>添加单行</source>
        <translation>Add Single Line</translation>
    </message>
    <message>
        <source>添加多行</source>
        <translation>Add Multi-line</translation>
    </message>
    <message>
        <source>添加时间</source>
        <translation>Add Clock</translation>
    </message>
    <message>
        <source>矫正时间</source>
        <translation>Sync Clock</translation>
    </message>
    <message>
        <source>演示</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>发送到多个显示屏</source>
        <translation>Send to Several Signs</translation>
    </message>
    <message>
        <source>端口管理(&amp;M)</source>
        <translation>Port &amp;Manager</translation>
    </message>
    <message>
        <source>查找控制卡(&amp;F)</source>
        <translation>&amp;Find Control Card</translation>
    </message>
    <message>
        <source>从模板新建…</source>
        <translation>New from Template…</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>是否要保存更改</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>打开成功</source>
        <translation>Opened</translation>
    </message>
    <message>
        <source>项目文件已经损坏</source>
        <translation>The project file is damaged</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>文件覆盖询问</source>
        <translation>Replace File</translation>
    </message>
    <message>
        <source>项目保存失败：%1</source>
        <translation>The project could not be saved: %1</translation>
    </message>
    <message>
        <source>已超最大节目数！</source>
        <translation>Too many programs!</translation>
    </message>
    <message>
        <source>请选择节目</source>
        <translation>Please select a program</translation>
    </message>
    <message>
        <source>当前节目已满，请先添加新节目</source>
        <translation>This program is full; please add a new program first</translation>
    </message>
    <message>
        <source>屏幕太小或已经添加时间</source>
        <translation>The screen is too small, or a clock is already there</translation>
    </message>
    <message>
        <source>是否要删除</source>
        <translation>Delete it?</translation>
    </message>
    <message>
        <source>必须保留一个节目！</source>
        <translation>At least one program must remain!</translation>
    </message>
    <message>
        <source>LED控制软件V2.0---Orvane</source>
        <translation>LED Sign Controller V2.0---Orvane</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>查找控制卡：正在询问 %1 个端口…</source>
        <translation>Find control card: asking %1 ports…</translation>
    </message>
    <message>
        <source>（节目使用该型号不支持的时钟样式，型号未改，请在设置屏参中更改）</source>
        <translation> (a program uses a clock style this model lacks; the model was not changed, change it in Screen Settings)</translation>
    </message>
    <message>
        <source>添加节目</source>
        <translation>Add Program</translation>
    </message>
    <message>
        <source>添加单行文本</source>
        <translation>Add Single-Line Text</translation>
    </message>
    <message>
        <source>添加多行文本</source>
        <translation>Add Multi-Line Text</translation>
    </message>
    <message>
        <source>添加时间</source>
        <translation>Add Clock</translation>
    </message>
    <message>
        <source>删除区域</source>
        <translation>Delete Area</translation>
    </message>
    <message>
        <source>删除节目</source>
        <translation>Delete Program</translation>
    </message>
    <message>
        <source>无法读取 %1（%2），使用默认设置</source>
        <translation>Cannot read %1 (%2); using the default settings</translation>
    </message>
    <message>
        <source>项目文件太大，无法打开</source>
        <translation>The project file is too large to open</translation>
    </message>
    <message>
        <source>%1 在本窗口打开或保存之后已被其他窗口或程序修改。
覆盖它会丢失那些修改。</source>
        <translation>%1 was changed by another window or program since this window opened or saved it.
Overwriting it loses those changes.</translation>
    </message>
    <message>
        <source>覆盖</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>项目已保存，但无法写入 %1，下次启动时不会打开它</source>
        <translation>The project was saved, but %1 could not be written; the next start will not open it</translation>
    </message>
    <message>
        <source>这不是项目文件。</source>
        <translation>This is not a project file.</translation>
    </message>
    <message>
        <source>文件在第 %1 行损坏。</source>
        <translation>The file is damaged at line %1.</translation>
    </message>
    <message>
        <source>文件中的项目数据不完整或有错误。</source>
        <translation>The project data in the file is incomplete or wrong.</translation>
    </message>
    <message>
        <source>模板的屏幕是 %1 × %2，当前控制卡不能驱动这个大小，模板没有使用。请先在“设置屏参”中选择控制卡。</source>
        <translation>The template&apos;s screen is %1 × %2, which the current control card cannot drive; the template was not used. Choose the card in Screen Parameters first.</translation>
    </message>
    <message>
        <source>没有找到模板。</source>
        <translation>No templates were found.</translation>
    </message>
    <message>
        <source>无法写入 %1，屏幕大小没有改变，模板没有使用。</source>
        <translation>Cannot write %1: the screen size is unchanged and the template was not used.</translation>
    </message>
</context>
<context>
    <name>MultiSendDialog</name>
    <message>
        <source>显示屏串口</source>
        <translation>Sign ports</translation>
    </message>
    <message>
        <source>发送(&amp;S)</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>发送进度</source>
        <translation>Send progress</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>选择要发送的显示屏：</source>
        <translation>Choose the signs to send to:</translation>
    </message>
    <message>
        <source>其他串口或网络地址：</source>
        <translation>Other port or address:</translation>
    </message>
    <message>
        <source>/dev/ttyUSB0 或 tcp://192.168.1.50:8899</source>
        <translation>/dev/ttyUSB0 or tcp://192.168.1.50:8899</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>发送概况</source>
        <translation>Send summary</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>找不到串口或网络地址：%1</source>
        <translation>No such port or address: %1</translation>
    </message>
    <message>
        <source>正在查找控制卡…</source>
        <translation>Looking for control cards…</translation>
    </message>
    <message>
        <source>未找到控制卡，请检查串口是否连接！</source>
        <translation>No control card found, please check the serial connection!</translation>
    </message>
    <message>
        <source>找到 %1 个控制卡</source>
        <translation>Found %1 control cards</translation>
    </message>
    <message>
        <source>%1 发送进度</source>
        <translation>%1 progress</translation>
    </message>
</context>
<context>
    <name>MultiSendModel</name>
    <message>
        <source>%1 个显示屏发送完成</source>
        <translation>Sent to %1 signs</translation>
    </message>
    <message>
        <source>%1 个显示屏发送完成，%2 个发送失败</source>
        <translation>Sent to %1 signs, %2 failed</translation>
    </message>
    <message>
        <source>发送到多个显示屏</source>
        <translation>Send to Several Signs</translation>
    </message>
    <message>
        <source>所有应答的控制卡</source>
        <translation>All answering cards</translation>
    </message>
    <message>
        <source>请至少选择一个显示屏！</source>
        <translation>Please choose at least one sign!</translation>
    </message>
    <message>
        <source>发送中</source>
        <translation>Sending</translation>
    </message>
</context>
<context>
    <name>NewProjectDialog</name>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>从什么开始：</source>
        <translation>Start from:</translation>
    </message>
    <message>
        <source>从什么开始</source>
        <translation>Start from</translation>
    </message>
    <message>
        <source>空白项目</source>
        <translation>Blank project</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>%1：串口号无效（应为 COM1 到 COM1024）</source>
        <translation>%1: invalid port number (COM1 to COM1024 expected)</translation>
    </message>
    <message>
        <source>%1：没有对应的设备，请在 LED.ini 的 [PORTS] 段中指定（如 COM%2=/dev/ttyUSB0）</source>
        <translation>%1: no device; name one in the [PORTS] section of LED.ini (e.g. COM%2=/dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>%1：设备不存在</source>
        <translation>%1: no such device</translation>
    </message>
    <message>
        <source>%1：串口正被其他程序占用</source>
        <translation>%1: the port is in use by another program</translation>
    </message>
    <message>
        <source>%1：没有访问权限，请把用户加入 dialout 组（sudo usermod -aG dialout $USER，然后重新登录）</source>
        <translation>%1: permission denied; add the user to the dialout group (sudo usermod -aG dialout $USER, then log in again)</translation>
    </message>
    <message>
        <source>%1：不是串口设备</source>
        <translation>%1: not a serial device</translation>
    </message>
    <message>
        <source>%1：设备不接受波特率 %2 或线路设置</source>
        <translation>%1: the device does not take %2 baud or the line settings</translation>
    </message>
    <message>
        <source>%1：网络地址无效（应为 tcp://主机:端口 或 rfc2217://主机:端口）</source>
        <translation>%1: invalid network address (tcp://host:port or rfc2217://host:port expected)</translation>
    </message>
    <message>
        <source>%1：找不到主机（%2），请检查主机名</source>
        <translation>%1: host not found (%2), please check the host name</translation>
    </message>
    <message>
        <source>%1：解析主机名超时，请检查网络和 DNS 设置</source>
        <translation>%1: looking up the host name timed out; check the network and DNS settings</translation>
    </message>
    <message>
        <source>%1：连接被拒绝，请检查串口服务器的地址和端口</source>
        <translation>%1: connection refused; check the device server&apos;s address and port</translation>
    </message>
    <message>
        <source>%1：连接超时，串口服务器没有响应</source>
        <translation>%1: connection timed out; the device server does not answer</translation>
    </message>
    <message>
        <source>%1：串口服务器没有回应 RFC 2217 协商</source>
        <translation>%1: the device server did not answer the RFC 2217 negotiation</translation>
    </message>
    <message>
        <source>%1：串口服务器不接受 RFC 2217 串口设置</source>
        <translation>%1: the device server refuses the RFC 2217 port settings</translation>
    </message>
    <message>
        <source>%1：无法打开</source>
        <translation>%1: cannot open</translation>
    </message>
    <message>
        <source>%1：无法打开（%2）</source>
        <translation>%1: cannot open (%2)</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>请输入密码</source>
        <translation>Enter Password</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>密码错误，请重新输入</source>
        <translation>Wrong password, please try again</translation>
    </message>
    <message>
        <source>保存的密码已损坏，无法核对。请用命令 ledsign-cli password 设置新密码。</source>
        <translation>The stored password is damaged and cannot be checked. Set a new one with ledsign-cli password.</translation>
    </message>
</context>
<context>
    <name>PictureDialog</name>
    <message>
        <source>插入图片</source>
        <translation>Insert Picture</translation>
    </message>
    <message>
        <source>宽度（点）：</source>
        <translation>Width (dots):</translation>
    </message>
    <message>
        <source>高度（点）：</source>
        <translation>Height (dots):</translation>
    </message>
    <message>
        <source>保持比例</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>阈值（线条、标志）</source>
        <translation>Threshold (lines, logos)</translation>
    </message>
    <message>
        <source>有序抖动（照片）</source>
        <translation>Ordered dither (photos)</translation>
    </message>
    <message>
        <source>误差扩散（照片）</source>
        <translation>Error diffusion (photos)</translation>
    </message>
    <message>
        <source>点阵方式：</source>
        <translation>Dots by:</translation>
    </message>
    <message>
        <source>阈值：</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>反色</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>图片无法缩放到 %1 × %2 点</source>
        <translation>The picture cannot be scaled to %1 × %2 dots</translation>
    </message>
    <message>
        <source>图片缩放后的数据超过 %1 KiB，请选择较小的尺寸</source>
        <translation>The scaled picture is over %1 KiB; please choose a smaller size</translation>
    </message>
    <message>
        <source>图片有 %1 × %2 像素，超过 %3 百万像素，无法插入</source>
        <translation>The picture has %1 × %2 pixels, over %3 megapixels; it cannot be inserted</translation>
    </message>
    <message>
        <source>无法读取图片 %1：SVG 文件已损坏</source>
        <translation>Cannot read the picture %1: the SVG file is damaged</translation>
    </message>
    <message>
        <source>无法打开图片 %1</source>
        <translation>Cannot open the picture %1</translation>
    </message>
    <message>
        <source>图片 %1 大于 %2 MiB，无法插入</source>
        <translation>The picture %1 is over %2 MiB; it cannot be inserted</translation>
    </message>
    <message>
        <source>无法读取图片 %1：不是 PNG、BMP、GIF、JPEG 或 SVG 图片，或文件已损坏</source>
        <translation>Cannot read the picture %1: not a PNG, BMP, GIF, JPEG or SVG picture, or the file is damaged</translation>
    </message>
    <message>
        <source>无法读取图片 %1：文件已损坏</source>
        <translation>Cannot read the picture %1: the file is damaged</translation>
    </message>
    <message>
        <source>剪贴板上没有可用的图片</source>
        <translation>No usable picture on the clipboard</translation>
    </message>
    <message>
        <source>图片 %1 有 %2 × %3 像素，内存不足，无法读取</source>
        <translation>The picture %1 has %2 × %3 pixels; there is not enough memory to read it</translation>
    </message>
</context>
<context>
    <name>PortManagerDialog</name>
    <message>
        <source>端口管理</source>
        <translation>Port Manager</translation>
    </message>
    <message>
        <source>端口列表</source>
        <translation>Ports</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备或地址</source>
        <translation>Device or address</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>访问权限</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>测试结果</source>
        <translation>Test result</translation>
    </message>
    <message>
        <source>网络端口（串口服务器或模拟器）</source>
        <translation>Network port (device server or simulator)</translation>
    </message>
    <message>
        <source>协议：</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>tcp:// 原始 TCP</source>
        <translation>tcp:// raw TCP</translation>
    </message>
    <message>
        <source>主机：</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>如 192.168.1.50、sign-2.shop.lan 或 ::1</source>
        <translation>e.g. 192.168.1.50, sign-2.shop.lan or ::1</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port number:</translation>
    </message>
    <message>
        <source>COM 编号：</source>
        <translation>COM number:</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>添加网络端口</source>
        <translation>Add Network Port</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>端口映射保存在 %1 的 [PORTS] 段。</source>
        <translation>Port names are kept in the [PORTS] section of %1.</translation>
    </message>
    <message>
        <source>正在询问控制卡…</source>
        <translation>Asking the control card…</translation>
    </message>
</context>
<context>
    <name>PortManagerModel</name>
    <message>
        <source>：</source>
        <translation>:</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>可读写</source>
        <translation>Read and write</translation>
    </message>
    <message>
        <source>请输入主机名或 IP 地址</source>
        <translation>Please enter a host name or IP address</translation>
    </message>
    <message>
        <source>“%1”不是有效的 IPv6 地址</source>
        <translation>“%1” is not a valid IPv6 address</translation>
    </message>
    <message>
        <source>“%1”不是有效的主机名或 IP 地址</source>
        <translation>“%1” is not a valid host name or IP address</translation>
    </message>
    <message>
        <source>“%1”不是有效的 IPv4 地址</source>
        <translation>“%1” is not a valid IPv4 address</translation>
    </message>
    <message>
        <source>请输入端口号（1–65535）</source>
        <translation>Please enter a port number (1–65535)</translation>
    </message>
    <message>
        <source>端口号“%1”无效，应为 1–65535</source>
        <translation>Port number “%1” is invalid; 1–65535 expected</translation>
    </message>
    <message>
        <source>没有空闲的 COM 编号</source>
        <translation>No free COM number</translation>
    </message>
    <message>
        <source>COM 编号应为 %1–%2</source>
        <translation>COM number must be %1–%2</translation>
    </message>
    <message>
        <source>%1 已是 COM%2</source>
        <translation>%1 is already COM%2</translation>
    </message>
    <message>
        <source>COM%1 已用于 %2</source>
        <translation>COM%1 is already used for %2</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>只能修改 LED.ini 中的网络端口</source>
        <translation>Only network ports in LED.ini can be changed</translation>
    </message>
    <message>
        <source>COM%1 不在 LED.ini 中，无需删除</source>
        <translation>COM%1 is not in LED.ini; nothing to delete</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>PowerScheduleDialog</name>
    <message>
        <source>定时开关机</source>
        <translation>Power Schedule</translation>
    </message>
    <message>
        <source>定时开关时间设置</source>
        <translation>On and off times</translation>
    </message>
    <message>
        <source>启用定时开关机</source>
        <translation>Switch on and off on schedule</translation>
    </message>
    <message>
        <source>开机：</source>
        <translation>On:</translation>
    </message>
    <message>
        <source>关机:</source>
        <translation>Off:</translation>
    </message>
    <message>
        <source>发 送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ProgramPanel</name>
    <message>
        <source>节点属性</source>
        <translation>Node properties</translation>
    </message>
    <message>
        <source>节点名称：</source>
        <translation>Name:</translation>
    </message>
</context>
<context>
    <name>ProjectCommands</name>
    <message>
        <source>编辑文本</source>
        <translation>Edit Text</translation>
    </message>
</context>
<context>
    <name>ProjectFile</name>
    <message>
        <source>文件大于 32 MiB</source>
        <translation>file larger than 32 MiB</translation>
    </message>
</context>
<context>
    <name>ProjectHistory</name>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>修改屏幕名称</source>
        <translation>Rename Screen</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>修改特技</source>
        <translation>Change Effect</translation>
    </message>
    <message>
        <source>修改速度</source>
        <translation>Change Speed</translation>
    </message>
    <message>
        <source>修改停留时间</source>
        <translation>Change Still Time</translation>
    </message>
    <message>
        <source>修改时钟样式</source>
        <translation>Change Clock Style</translation>
    </message>
</context>
<context>
    <name>ProjectLoading</name>
    <message>
        <source>无法读取项目文件 %1：%2</source>
        <translation>Cannot read the project file %1: %2</translation>
    </message>
    <message>
        <source>项目文件已经损坏：定时开关机时间无效 (%1)</source>
        <translation>The project file is damaged: invalid power schedule time (%1)</translation>
    </message>
    <message>
        <source>项目文件已经损坏 (%1)</source>
        <translation>The project file is damaged (%1)</translation>
    </message>
    <message>
        <source>无法读取 %1（%2），使用默认设置</source>
        <translation>Cannot read %1 (%2); using the default settings</translation>
    </message>
    <message>
        <source>项目文件太大，无法打开 %1：%2</source>
        <translation>The project file %1 is too large to open: %2</translation>
    </message>
</context>
<context>
    <name>ProjectStatusBar</name>
    <message>
        <source>项目：%1</source>
        <translation>Project: %1</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>有未保存的更改</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>无未保存的更改</source>
        <translation>No unsaved changes</translation>
    </message>
    <message>
        <source>状态栏</source>
        <translation>Status bar</translation>
    </message>
</context>
<context>
    <name>ProjectTransfer</name>
    <message>
        <source>共有%1屏，总%2帧需要发送。</source>
        <translation>Screens: %1, frames to send: %2.</translation>
    </message>
    <message>
        <source>发送第%1帧成功.</source>
        <translation>Frame %1 sent.</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>parameters</translation>
    </message>
    <message>
        <source>点阵</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>控制卡拒收（应答%1）</source>
        <translation>the card refused it (reply %1)</translation>
    </message>
    <message>
        <source>串口连接已断开</source>
        <translation>the serial connection was lost</translation>
    </message>
    <message>
        <source>控制卡没有应答</source>
        <translation>the control card did not answer</translation>
    </message>
    <message>
        <source>提示：第%1帧（%2第%3块）发送失败，%4！</source>
        <translation>Note: frame %1 (%2 block %3) failed: %4!</translation>
    </message>
    <message>
        <source>提示：正在准备数据，请稍后！</source>
        <translation>Note: preparing the data, please wait!</translation>
    </message>
    <message>
        <source>提示：数据为空或者字体过大超出显示区域！</source>
        <translation>Note: no data, or the font is too large for the area!</translation>
    </message>
    <message>
        <source>提示：串口打开失败，请重启操作系统后重试。</source>
        <translation>Note: the serial port did not open; restart the system and try again.</translation>
    </message>
    <message>
        <source>提示：连接失败，请检查串口！</source>
        <translation>Note: connection failed, please check the serial port!</translation>
    </message>
    <message>
        <source>对时成功</source>
        <translation>Clock synchronized</translation>
    </message>
    <message>
        <source>发送完成，关闭</source>
        <translation>Sent, close</translation>
    </message>
    <message>
        <source>发送失败，关闭</source>
        <translation>Failed, close</translation>
    </message>
    <message>
        <source>提示：无法连接串口服务器。</source>
        <translation>Note: cannot connect to the serial device server.</translation>
    </message>
</context>
<context>
    <name>ProjectTree</name>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>打开项目</source>
        <translation>Open Project</translation>
    </message>
    <message>
        <source>保存项目</source>
        <translation>Save Project</translation>
    </message>
    <message>
        <source>添加节目</source>
        <translation>Add Program</translation>
    </message>
    <message>
        <source>重置项目</source>
        <translation>Reset Project</translation>
    </message>
    <message>
        <source>删除该项</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>添加单行</source>
        <translation>Add Single Line</translation>
    </message>
    <message>
        <source>添加多行</source>
        <translation>Add Multi-line</translation>
    </message>
    <message>
        <source>添加时间</source>
        <translation>Add Clock</translation>
    </message>
    <message>
        <source>查找控制卡</source>
        <translation>Find Control Card</translation>
    </message>
</context>
<context>
    <name>ProjectValues</name>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1：%2=%3 超出范围 %4–%5</source>
        <translation>%1: %2=%3 outside %4–%5</translation>
    </message>
    <message>
        <source>%1：ScanMode=%2 不是扫描方式（%3）</source>
        <translation>%1: ScanMode=%2 is no scan mode (%3)</translation>
    </message>
    <message>
        <source>节目“%1”的“%2”</source>
        <translation>“%2” of program “%1”</translation>
    </message>
    <message>
        <source>提示：项目中有控制卡不接受的值，请修改后再发送：
</source>
        <translation>Note: the project has values the card does not accept; change them before sending:
</translation>
    </message>
</context>
<context>
    <name>Prompter</name>
    <message>
        <source>LED控制软件</source>
        <translation>LED Sign Controller</translation>
    </message>
</context>
<context>
    <name>RichEdit</name>
    <message>
        <source>字幕编辑</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>撤销(&amp;Z)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>剪贴(&amp;X)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;V)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>选择全部(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>修改字体</source>
        <translation>Font…</translation>
    </message>
    <message>
        <source>插入图片</source>
        <translation>Insert Picture</translation>
    </message>
    <message>
        <source>文本已有%1个字符，不能再插入图片。</source>
        <translation>The text already has %1 characters; no picture can be inserted.</translation>
    </message>
    <message>
        <source>图片(*.png *.bmp *.gif *.jpg *.jpeg *.svg *.svgz)</source>
        <translation>Pictures (*.png *.bmp *.gif *.jpg *.jpeg *.svg *.svgz)</translation>
    </message>
    <message>
        <source>图片无法显示，没有插入。</source>
        <translation>The picture cannot be shown; it was not inserted.</translation>
    </message>
</context>
<context>
    <name>RtfPicture</name>
    <message>
        <source>第 %1 张图片未载入：%2</source>
        <translation>Picture %1 was left out: %2</translation>
    </message>
    <message>
        <source>图片格式无法显示（只支持 PNG、JPEG 和位图）</source>
        <translation>its kind cannot be shown (only PNG, JPEG and bitmaps are)</translation>
    </message>
    <message>
        <source>图片数据超过 %1 MiB</source>
        <translation>its data is larger than %1 MiB</translation>
    </message>
    <message>
        <source>图片数据已损坏</source>
        <translation>its data is damaged</translation>
    </message>
    <message>
        <source>图片有 %1 × %2 像素，超过 %3 百万像素</source>
        <translation>it has %1 × %2 pixels, more than %3 million</translation>
    </message>
    <message>
        <source>文中的图片共超过 %1 百万像素</source>
        <translation>the document&apos;s pictures pass %1 million pixels together</translation>
    </message>
    <message>
        <source>文中图片</source>
        <translation>in the document</translation>
    </message>
</context>
<context>
    <name>ScanMode</name>
    <message>
        <source>1/4 上蛇形正向</source>
        <translation>1/4 snake up, forward</translation>
    </message>
    <message>
        <source>1/4 下蛇形正向</source>
        <translation>1/4 snake down, forward</translation>
    </message>
    <message>
        <source>1/4 上蛇形逆向</source>
        <translation>1/4 snake up, reverse</translation>
    </message>
    <message>
        <source>1/4 下蛇形逆向</source>
        <translation>1/4 snake down, reverse</translation>
    </message>
</context>
<context>
    <name>ScreenPanel</name>
    <message>
        <source>1/4 下蛇形正向</source>
        <translation>1/4 snake down, forward</translation>
    </message>
    <message>
        <source>1/4 下蛇形逆向</source>
        <translation>1/4 snake down, reverse</translation>
    </message>
    <message>
        <source>1/4 上蛇形逆向</source>
        <translation>1/4 snake up, reverse</translation>
    </message>
    <message>
        <source>1/4 上蛇形正向</source>
        <translation>1/4 snake up, forward</translation>
    </message>
    <message>
        <source>节点名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>屏幕参数设置：</source>
        <translation>Screen:</translation>
    </message>
    <message>
        <source>横向点数：</source>
        <translation>Width (dots):</translation>
    </message>
    <message>
        <source>纵向点数：</source>
        <translation>Height (dots):</translation>
    </message>
    <message>
        <source>扫描方式：</source>
        <translation>Scan mode:</translation>
    </message>
    <message>
        <source>通讯设置：</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>控制卡类型：</source>
        <translation>Control card:</translation>
    </message>
    <message>
        <source>修改参数</source>
        <translation>Change Settings</translation>
    </message>
    <message>
        <source>控制卡应答</source>
        <translation>Card answer</translation>
    </message>
</context>
<context>
    <name>ScreenSettingsDialog</name>
    <message>
        <source>设置屏参</source>
        <translation>Screen Parameters</translation>
    </message>
    <message>
        <source>通讯设置：</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>控制卡类型：</source>
        <translation>Control card:</translation>
    </message>
    <message>
        <source>控制卡选择：</source>
        <translation>Card model:</translation>
    </message>
    <message>
        <source>屏幕参数设置：</source>
        <translation>Screen:</translation>
    </message>
    <message>
        <source>横向点数：</source>
        <translation>Width (dots):</translation>
    </message>
    <message>
        <source>纵向点数：</source>
        <translation>Height (dots):</translation>
    </message>
    <message>
        <source>扫描方式：</source>
        <translation>Scan mode:</translation>
    </message>
    <message>
        <source>屏类型：</source>
        <translation>Screen type:</translation>
    </message>
    <message>
        <source>OE极性</source>
        <translation>OE polarity</translation>
    </message>
    <message>
        <source>数据反相</source>
        <translation>Invert data</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>单色</source>
        <translation>Single colour</translation>
    </message>
    <message>
        <source>双基色</source>
        <translation>Two colours</translation>
    </message>
    <message>
        <source>请选择控制卡所连接的串口！</source>
        <translation>Please choose the serial port of the control card!</translation>
    </message>
    <message>
        <source>请选择波特率！</source>
        <translation>Please choose a baud rate!</translation>
    </message>
    <message>
        <source>端口管理…</source>
        <translation>Ports…</translation>
    </message>
</context>
<context>
    <name>ScreenView</name>
    <message>
        <source>停止预览</source>
        <translation>Stop Preview</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>第 %1/%2 页</source>
        <translation>Page %1/%2</translation>
    </message>
</context>
<context>
    <name>SendDialog</name>
    <message>
        <source>发送进度</source>
        <translation>Send progress</translation>
    </message>
    <message>
        <source>发送状态</source>
        <translation>Send status</translation>
    </message>
    <message>
        <source>发送概况</source>
        <translation>Send summary</translation>
    </message>
    <message>
        <source>停止发送</source>
        <translation>Stop Sending</translation>
    </message>
    <message>
        <source>发送数据</source>
        <translation>Send Data</translation>
    </message>
    <message>
        <source>请等待发送完毕!</source>
        <translation>Please wait until sending is done!</translation>
    </message>
</context>
<context>
    <name>SendToSigns</name>
    <message>
        <source>发送失败</source>
        <translation>Send failed</translation>
    </message>
    <message>
        <source>提示：</source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>%1：发送完成</source>
        <translation>%1: sent</translation>
    </message>
    <message>
        <source>%1：发送失败：%2</source>
        <translation>%1: failed: %2</translation>
    </message>
</context>
<context>
    <name>ShippedFiles</name>
    <message>
        <source>%1（%2 × %3）</source>
        <translation>%1 (%2 × %3)</translation>
    </message>
</context>
<context>
    <name>Templates</name>
    <message>
        <source>欢迎光临</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>价目表</source>
        <translation>Price List</translation>
    </message>
    <message>
        <source>营业时间</source>
        <translation>Opening Hours</translation>
    </message>
    <message>
        <source>订餐热线</source>
        <translation>Order Hotline</translation>
    </message>
</context>
<context>
    <name>TextPanel</name>
    <message>
        <source>文本超过 %1 个字符，这里只显示前 %1 个。不修改时项目按原样保存和发送；修改后只保留显示的部分。</source>
        <translation>The text has more than %1 characters; only the first %1 are shown. Unchanged, the project is saved and sent as it is; once changed, only the part shown is kept.</translation>
    </message>
    <message>
        <source>文本区域</source>
        <translation>Text area</translation>
    </message>
    <message>
        <source>区域属性</source>
        <translation>Area properties</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>左上角横向坐标：</source>
        <translation>Left (x):</translation>
    </message>
    <message>
        <source>左上角纵向坐标：</source>
        <translation>Top (y):</translation>
    </message>
    <message>
        <source>宽度：</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>高度：</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>字幕编辑</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>载入文本</source>
        <translation>Load Text</translation>
    </message>
    <message>
        <source>无法显示的字符</source>
        <translation>Characters that cannot be shown</translation>
    </message>
    <message>
        <source>特技</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>显示特效:</source>
        <translation>Effect:</translation>
    </message>
    <message>
        <source>运行速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>静止时间:</source>
        <translation>Still time:</translation>
    </message>
    <message>
        <source>单位：秒</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>后幕跟随进入</source>
        <translation>Next follows in</translation>
    </message>
    <message>
        <source>退出方式:</source>
        <translation>Exit:</translation>
    </message>
    <message>
        <source>退出速度:</source>
        <translation>Exit speed:</translation>
    </message>
    <message>
        <source>以下字符没有可用的字体，屏上无法显示：%1</source>
        <translation>No font has these characters; the sign cannot show them: %1</translation>
    </message>
    <message>
        <source>无法读取文件 %1：%2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>文本超过%1个字符，超出的部分没有载入。</source>
        <translation>The text has more than %1 characters; the rest was not loaded.</translation>
    </message>
    <message>
        <source>修改特技</source>
        <translation>Change Effect</translation>
    </message>
    <message>
        <source>字号过大</source>
        <translation>Size too large</translation>
    </message>
    <message>
        <source>缩小字号</source>
        <translation>Shrink to fit</translation>
    </message>
    <message>
        <source>屏上页数</source>
        <translation>Pages on the sign</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>第 %1/%2 页</source>
        <translation>Page %1/%2</translation>
    </message>
    <message>
        <source>空行</source>
        <translation>An empty line</translation>
    </message>
    <message>
        <source>%1 字号 %2 行高 %3 点，超过区域高度 %4 点；字号 %5 可以放下</source>
        <translation>%1 at %2 pt is %3 dots high, taller than the area&apos;s %4 dots; %5 pt would fit</translation>
    </message>
    <message>
        <source>%1 字号 %2 行高 %3 点，超过区域高度 %4 点；没有字号可以放下</source>
        <translation>%1 at %2 pt is %3 dots high, taller than the area&apos;s %4 dots; no size fits</translation>
    </message>
</context>
<context>
    <name>TextPanelLists</name>
    <message>
        <source>-最慢</source>
        <translation>-slow</translation>
    </message>
    <message>
        <source>-最快</source>
        <translation>-fast</translation>
    </message>
    <message>
        <source>立即退出</source>
        <translation>Leave at once</translation>
    </message>
    <message>
        <source>左移退出</source>
        <translation>Move out left</translation>
    </message>
    <message>
        <source>右移退出</source>
        <translation>Move out right</translation>
    </message>
    <message>
        <source>上移退出</source>
        <translation>Move out up</translation>
    </message>
    <message>
        <source>下移退出</source>
        <translation>Move out down</translation>
    </message>
    <message>
        <source>向左拉幕</source>
        <translation>Wipe left</translation>
    </message>
    <message>
        <source>向右拉幕</source>
        <translation>Wipe right</translation>
    </message>
    <message>
        <source>从中间向两边展开</source>
        <translation>Open from the middle</translation>
    </message>
    <message>
        <source>从两边向中间展开</source>
        <translation>Close from the sides</translation>
    </message>
    <message>
        <source>向上拉幕</source>
        <translation>Wipe up</translation>
    </message>
    <message>
        <source>向下拉幕</source>
        <translation>Wipe down</translation>
    </message>
    <message>
        <source>向左百叶窗展开</source>
        <translation>Blinds left</translation>
    </message>
    <message>
        <source>向右百叶窗展开</source>
        <translation>Blinds right</translation>
    </message>
    <message>
        <source>向上百叶窗展开</source>
        <translation>Blinds up</translation>
    </message>
    <message>
        <source>向下百叶窗展开</source>
        <translation>Blinds down</translation>
    </message>
</context>
</TS>
