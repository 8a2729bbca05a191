/*
 * Holds canned ONVIF camera answers as inline QByteArray constants: full SOAP envelopes for
 * device, media and imaging requests, followed by faults. Each is raw bytes as received, with XML
 * entities, whitespace and prefixes left as cameras send them, so a reader built on them has to
 * resolve namespaces per element and unescape text itself. Several answers carry one awkward
 * detail on purpose, such as a repeated port, mixed DNS address families, a missing encoder
 * configuration or nested fault subcodes. All envelopes are SOAP 1.2 apart from
 * FaultSoap11NotAuthorized.
 */
#pragma once

#include <QByteArray>

// Camera answers as the ONVIF device, media and imaging WSDLs and the schema define them,
// with the prefixes real cameras use (SOAP-ENV, env, tds, tt, trt, timg and others): the
// reader matches namespaces, not prefixes, so a few answers use unusual ones on purpose.
namespace OnvifFixtures {

// Both UTC and local time, one hour apart, with a POSIX-style TZ string; hours, minutes and
// seconds are written without leading zeros (9, 5, 7), so they must be read as numbers rather than
// fixed two-digit fields. Starts with an XML declaration, like only a few others here.
inline const QByteArray SystemDateAndTime = R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema">
 <SOAP-ENV:Body>
  <tds:GetSystemDateAndTimeResponse>
   <tds:SystemDateAndTime>
    <tt:DateTimeType>Manual</tt:DateTimeType>
    <tt:DaylightSavings>false</tt:DaylightSavings>
    <tt:TimeZone><tt:TZ>CET-1CEST,M3.5.0,M10.5.0/3</tt:TZ></tt:TimeZone>
    <tt:UTCDateTime>
     <tt:Time><tt:Hour>9</tt:Hour><tt:Minute>5</tt:Minute><tt:Second>7</tt:Second></tt:Time>
     <tt:Date><tt:Year>2026</tt:Year><tt:Month>12</tt:Month><tt:Day>13</tt:Day></tt:Date>
    </tt:UTCDateTime>
    <tt:LocalDateTime>
     <tt:Time><tt:Hour>10</tt:Hour><tt:Minute>5</tt:Minute><tt:Second>7</tt:Second></tt:Time>
     <tt:Date><tt:Year>2026</tt:Year><tt:Month>12</tt:Month><tt:Day>13</tt:Day></tt:Date>
    </tt:LocalDateTime>
   </tds:SystemDateAndTime>
  </tds:GetSystemDateAndTimeResponse>
 </SOAP-ENV:Body>
</SOAP-ENV:Envelope>)";

// Only the local time: the client cannot know the camera's UTC.
inline const QByteArray SystemDateAndTimeLocalOnly =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body>
<a:GetSystemDateAndTimeResponse xmlns:a="http://www.onvif.org/ver10/device/wsdl" xmlns:b="http://www.onvif.org/ver10/schema">
<a:SystemDateAndTime><b:DateTimeType>NTP</b:DateTimeType><b:DaylightSavings>true</b:DaylightSavings>
<b:LocalDateTime><b:Time><b:Hour>10</b:Hour><b:Minute>0</b:Minute><b:Second>0</b:Second></b:Time>
<b:Date><b:Year>2026</b:Year><b:Month>12</b:Month><b:Day>13</b:Day></b:Date></b:LocalDateTime>
</a:SystemDateAndTime></a:GetSystemDateAndTimeResponse></env:Body></env:Envelope>)";

// The model contains an escaped ampersand that should come out as a single "&", and the serial
// number has a space on each side, so the result shows whether the reader trims text. Has an empty
// Header before the Body.
inline const QByteArray DeviceInformation = R"(<?xml version="1.0" encoding="UTF-8"?>
<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl">
 <env:Header/>
 <env:Body>
  <tds:GetDeviceInformationResponse>
   <tds:Manufacturer>Example Cameras</tds:Manufacturer>
   <tds:Model>IPC-200 &amp; Dome</tds:Model>
   <tds:FirmwareVersion>V5.00.R02.000529B2.10010</tds:FirmwareVersion>
   <tds:SerialNumber> 4f2a9c01d77b2c10 </tds:SerialNumber>
   <tds:HardwareId>00001</tds:HardwareId>
  </tds:GetDeviceInformationResponse>
 </env:Body>
</env:Envelope>)";

// The media service on another address than the one the device service was reached at.
inline const QByteArray Capabilities =
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema">
<SOAP-ENV:Body><tds:GetCapabilitiesResponse><tds:Capabilities>
<tt:Analytics><tt:XAddr>http://192.0.2.10/onvif/analytics</tt:XAddr><tt:RuleSupport>false</tt:RuleSupport><tt:AnalyticsModuleSupport>false</tt:AnalyticsModuleSupport></tt:Analytics>
<tt:Device><tt:XAddr>http://192.0.2.10/onvif/device_service</tt:XAddr>
<tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false</tt:ZeroConfiguration><tt:IPVersion6>false</tt:IPVersion6><tt:DynDNS>false</tt:DynDNS></tt:Network>
<tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>true</tt:DiscoveryBye><tt:RemoteDiscovery>false</tt:RemoteDiscovery><tt:SystemBackup>false</tt:SystemBackup><tt:SystemLogging>false</tt:SystemLogging><tt:FirmwareUpgrade>false</tt:FirmwareUpgrade><tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>40</tt:Minor></tt:SupportedVersions></tt:System>
</tt:Device>
<tt:Events><tt:XAddr>http://192.0.2.10/onvif/event_service</tt:XAddr><tt:WSSubscriptionPolicySupport>false</tt:WSSubscriptionPolicySupport><tt:WSPullPointSupport>true</tt:WSPullPointSupport><tt:WSPausableSubscriptionManagerInterfaceSupport>false</tt:WSPausableSubscriptionManagerInterfaceSupport></tt:Events>
<tt:Imaging><tt:XAddr>http://192.0.2.10:8080/onvif/imaging_service</tt:XAddr></tt:Imaging>
<tt:Media><tt:XAddr>http://10.1.1.7/onvif/media_service</tt:XAddr><tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP><tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media>
</tds:Capabilities></tds:GetCapabilitiesResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// No imaging service; an unknown service and a vendor element in between.
inline const QByteArray Services = R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>
<GetServicesResponse xmlns="http://www.onvif.org/ver10/device/wsdl">
<Service><Namespace>http://www.onvif.org/ver10/device/wsdl</Namespace><XAddr>http://192.0.2.10/onvif/device_service</XAddr><Version><Major xmlns="http://www.onvif.org/ver10/schema">2</Major><Minor xmlns="http://www.onvif.org/ver10/schema">60</Minor></Version></Service>
<Service><Namespace>http://www.onvif.org/ver10/events/wsdl</Namespace><XAddr>http://192.0.2.10/onvif/event_service</XAddr><Version/></Service>
<Service><Namespace>http://www.onvif.org/ver10/media/wsdl</Namespace><XAddr>http://[fe80::1]/onvif/Media</XAddr><Version/><x:Vendor xmlns:x="urn:example:vendor">1</x:Vendor></Service>
</GetServicesResponse></s:Body></s:Envelope>)";

// One enabled interface, token eth0, whose IPv4 Config has a Manual address with prefix length 24
// followed by a LinkLocal address with prefix 16, and DHCP false; the MAC is colon-separated and
// upper case, and Link carries both admin and operating settings.
inline const QByteArray NetworkInterfaces =
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema">
<SOAP-ENV:Body><tds:GetNetworkInterfacesResponse>
<tds:NetworkInterfaces token="eth0"><tt:Enabled>true</tt:Enabled>
<tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>00:12:AB:34:CD:56</tt:HwAddress><tt:MTU>1500</tt:MTU></tt:Info>
<tt:Link><tt:AdminSettings><tt:AutoNegotiation>true</tt:AutoNegotiation><tt:Speed>100</tt:Speed><tt:Duplex>Full</tt:Duplex></tt:AdminSettings><tt:OperSettings><tt:AutoNegotiation>true</tt:AutoNegotiation><tt:Speed>100</tt:Speed><tt:Duplex>Full</tt:Duplex></tt:OperSettings><tt:InterfaceType>6</tt:InterfaceType></tt:Link>
<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>
<tt:Manual><tt:Address>192.0.2.10</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:Manual>
<tt:LinkLocal><tt:Address>169.254.3.4</tt:Address><tt:PrefixLength>16</tt:PrefixLength></tt:LinkLocal>
<tt:DHCP>false</tt:DHCP></tt:Config></tt:IPv4>
</tds:NetworkInterfaces>
</tds:GetNetworkInterfacesResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// DHCP variant: booleans written as 1 instead of true, the address under FromDHCP with prefix 25
// and no Manual entry, a lower-case MAC, no Name or MTU, and the schema namespace bound to prefix
// s, which names the envelope in Services.
inline const QByteArray NetworkInterfacesDhcp =
    R"(<e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope"><e:Body>
<d:GetNetworkInterfacesResponse xmlns:d="http://www.onvif.org/ver10/device/wsdl" xmlns:s="http://www.onvif.org/ver10/schema">
<d:NetworkInterfaces token="NetworkInterfaceToken_1"><s:Enabled>1</s:Enabled><s:Info><s:HwAddress>e0:50:8b:01:02:03</s:HwAddress></s:Info>
<s:IPv4><s:Enabled>1</s:Enabled><s:Config><s:FromDHCP><s:Address>198.51.100.23</s:Address><s:PrefixLength>25</s:PrefixLength></s:FromDHCP><s:DHCP>1</s:DHCP></s:Config></s:IPv4>
</d:NetworkInterfaces></d:GetNetworkInterfacesResponse></e:Body></e:Envelope>)";

// A single IPv4 default gateway, with no IPv6 entry.
inline const QByteArray NetworkDefaultGateway =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<tds:GetNetworkDefaultGatewayResponse><tds:NetworkGateway><tt:IPv4Address>192.0.2.1</tt:IPv4Address></tds:NetworkGateway></tds:GetNetworkDefaultGatewayResponse>
</env:Body></env:Envelope>)";

// Manual DNS list mixing families: IPv4, then IPv6, then a second IPv4, so the two IPv4 servers
// are the first and third entries; FromDHCP is false and a search domain is given.
inline const QByteArray Dns =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<tds:GetDNSResponse><tds:DNSInformation><tt:FromDHCP>false</tt:FromDHCP><tt:SearchDomain>example.net</tt:SearchDomain>
<tt:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>192.0.2.53</tt:IPv4Address></tt:DNSManual>
<tt:DNSManual><tt:Type>IPv6</tt:Type><tt:IPv6Address>2001:db8::53</tt:IPv6Address></tt:DNSManual>
<tt:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>198.51.100.53</tt:IPv4Address></tt:DNSManual>
</tds:DNSInformation></tds:GetDNSResponse></env:Body></env:Envelope>)";

// Three protocols with HTTPS disabled; the RTSP entry carries two Port elements, the second 99999,
// above the 65535 ceiling of a TCP port, so port reading meets both a repeated element and an
// out-of-range value.
inline const QByteArray NetworkProtocols =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<tds:GetNetworkProtocolsResponse>
<tds:NetworkProtocols><tt:Name>HTTP</tt:Name><tt:Enabled>true</tt:Enabled><tt:Port>80</tt:Port></tds:NetworkProtocols>
<tds:NetworkProtocols><tt:Name>HTTPS</tt:Name><tt:Enabled>false</tt:Enabled><tt:Port>443</tt:Port></tds:NetworkProtocols>
<tds:NetworkProtocols><tt:Name>RTSP</tt:Name><tt:Enabled>true</tt:Enabled><tt:Port>554</tt:Port><tt:Port>99999</tt:Port></tds:NetworkProtocols>
</tds:GetNetworkProtocolsResponse></env:Body></env:Envelope>)";

// Answer to a network change with RebootNeeded true, meaning the new settings apply only after a
// restart.
inline const QByteArray SetNetworkInterfacesReboot =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl"><env:Body>
<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>true</tds:RebootNeeded></tds:SetNetworkInterfacesResponse></env:Body></env:Envelope>)";

// Reboot answer with nothing but a free-text Message.
inline const QByteArray SystemReboot =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl"><env:Body>
<tds:SystemRebootResponse><tds:Message>Rebooting in 30 seconds</tds:Message></tds:SystemRebootResponse></env:Body></env:Envelope>)";

// Three users, one at each of the Administrator, Operator and User levels, each with only a name
// and a level.
inline const QByteArray Users =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<tds:GetUsersResponse>
<tds:User><tt:Username>admin</tt:Username><tt:UserLevel>Administrator</tt:UserLevel></tds:User>
<tds:User><tt:Username>kvarel</tt:Username><tt:UserLevel>Operator</tt:UserLevel></tds:User>
<tds:User><tt:Username>viewer</tt:Username><tt:UserLevel>User</tt:UserLevel></tds:User>
</tds:GetUsersResponse></env:Body></env:Envelope>)";

// An empty SetDNSResponse element: the answer has no content to read beyond the element itself.
inline const QByteArray SetDns =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl"><env:Body><tds:SetDNSResponse/></env:Body></env:Envelope>)";

// Two fixed profiles sharing one video source configuration, hence UseCount 2; only the first has
// a video encoder configuration (H264, 1920x1080), so the second is a profile without encoder
// settings.
inline const QByteArray Profiles =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:trt="http://www.onvif.org/ver10/media/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<trt:GetProfilesResponse>
<trt:Profiles token="Profile_1" fixed="true"><tt:Name>mainStream</tt:Name>
<tt:VideoSourceConfiguration token="VideoSourceConfig_1"><tt:Name>VideoSourceConfig_1</tt:Name><tt:UseCount>2</tt:UseCount><tt:SourceToken>VideoSource_1</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/></tt:VideoSourceConfiguration>
<tt:VideoEncoderConfiguration token="VideoEncoderConfig_1"><tt:Name>main</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality></tt:VideoEncoderConfiguration>
</trt:Profiles>
<trt:Profiles token="Profile_2" fixed="true"><tt:Name>subStream</tt:Name>
<tt:VideoSourceConfiguration token="VideoSourceConfig_1"><tt:Name>VideoSourceConfig_1</tt:Name><tt:UseCount>2</tt:UseCount><tt:SourceToken>VideoSource_1</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/></tt:VideoSourceConfiguration>
</trt:Profiles>
</trt:GetProfilesResponse></env:Body></env:Envelope>)";

// Parameters after "&" with no "?", as some cameras write them.
inline const QByteArray StreamUri =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:trt="http://www.onvif.org/ver10/media/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>rtsp://192.0.2.10:554/live&amp;channel=1&amp;subtype=0</tt:Uri>
<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>
</env:Body></env:Envelope>)";

// Two text overlays on the same source: a title at custom coordinates in the -1 to 1 range with
// escaped angle brackets in its text and a colour given in YCbCr, and a clock at UpperRight with
// date and time formats but no PlainText.
inline const QByteArray Osds =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:trt="http://www.onvif.org/ver10/media/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<trt:GetOSDsResponse>
<trt:OSDs token="OSD_Title"><tt:VideoSourceConfigurationToken>VideoSourceConfig_1</tt:VideoSourceConfigurationToken><tt:Type>Text</tt:Type>
<tt:Position><tt:Type>Custom</tt:Type><tt:Pos x="-0.9" y="0.85"/></tt:Position>
<tt:TextString IsPersistentText="true"><tt:Type>Plain</tt:Type><tt:FontSize>32</tt:FontSize><tt:FontColor><tt:Color X="16" Y="128" Z="128" Colorspace="http://www.onvif.org/ver10/colorspace/YCbCr"/></tt:FontColor><tt:PlainText>Brama &lt;wjazd&gt;</tt:PlainText></tt:TextString>
</trt:OSDs>
<trt:OSDs token="OSD_Clock"><tt:VideoSourceConfigurationToken>VideoSourceConfig_1</tt:VideoSourceConfigurationToken><tt:Type>Text</tt:Type>
<tt:Position><tt:Type>UpperRight</tt:Type></tt:Position>
<tt:TextString><tt:Type>DateAndTime</tt:Type><tt:DateFormat>yyyy-MM-dd</tt:DateFormat><tt:TimeFormat>HH:mm:ss</tt:TimeFormat></tt:TextString>
</trt:OSDs>
</trt:GetOSDsResponse></env:Body></env:Envelope>)";

// Imaging settings under the ver20 imaging namespace, unlike the ver10 namespaces of the other
// services here; brightness, saturation, contrast and sharpness are all 50, and exposure and the
// IR cut filter are AUTO.
inline const QByteArray ImagingSettings =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:timg="http://www.onvif.org/ver20/imaging/wsdl" xmlns:tt="http://www.onvif.org/ver10/schema"><env:Body>
<timg:GetImagingSettingsResponse><timg:ImagingSettings>
<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode></tt:BacklightCompensation><tt:Brightness>50</tt:Brightness><tt:ColorSaturation>50</tt:ColorSaturation><tt:Contrast>50</tt:Contrast>
<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure><tt:IrCutFilter>AUTO</tt:IrCutFilter><tt:Sharpness>50</tt:Sharpness>
</timg:ImagingSettings></timg:GetImagingSettingsResponse></env:Body></env:Envelope>)";

// Faults as cameras send them: a wrong password in SOAP 1.2 with nested subcodes, an
// operation the camera lacks, a refused value, SOAP 1.1, and a WS-Security failure.
inline const QByteArray FaultNotAuthorized = R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:ter="http://www.onvif.org/ver10/error">
<SOAP-ENV:Body><SOAP-ENV:Fault>
<SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value><SOAP-ENV:Subcode><SOAP-ENV:Value>ter:NotAuthorized</SOAP-ENV:Value></SOAP-ENV:Subcode></SOAP-ENV:Code>
<SOAP-ENV:Reason><SOAP-ENV:Text xml:lang="en">Sender not Authorized</SOAP-ENV:Text></SOAP-ENV:Reason>
</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// Receiver fault whose subcode prefix e is declared on the Value element itself rather than on the
// envelope, so the prefix resolves only within that element.
inline const QByteArray FaultActionNotSupported =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body><env:Fault>
<env:Code><env:Value>env:Receiver</env:Value><env:Subcode><env:Value xmlns:e="http://www.onvif.org/ver10/error">e:ActionNotSupported</env:Value></env:Subcode></env:Code>
<env:Reason><env:Text xml:lang="en">Optional Action Not Implemented</env:Text></env:Reason>
</env:Fault></env:Body></env:Envelope>)";

// Two nested subcodes under Sender: InvalidArgVal, then the more specific InvalidIPv4Address
// inside it, so a reader that stops at the first subcode never sees the inner one.
inline const QByteArray FaultInvalidArgVal =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:ter="http://www.onvif.org/ver10/error"><env:Body><env:Fault>
<env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>ter:InvalidArgVal</env:Value><env:Subcode><env:Value>ter:InvalidIPv4Address</env:Value></env:Subcode></env:Subcode></env:Code>
<env:Reason><env:Text xml:lang="en">The suggested IPv4 address is invalid</env:Text></env:Reason>
</env:Fault></env:Body></env:Envelope>)";

// SOAP 1.1 form: a different envelope namespace, unqualified faultcode and faultstring elements
// instead of Code and Reason, and the ONVIF error code placed directly in faultcode.
inline const QByteArray FaultSoap11NotAuthorized =
    R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ter="http://www.onvif.org/ver10/error"><s:Body><s:Fault>
<faultcode>ter:NotAuthorized</faultcode><faultstring>Authentication failed</faultstring></s:Fault></s:Body></s:Envelope>)";

// Authentication failure with a WS-Security subcode instead of an ONVIF error code, so the
// rejected login comes in a different namespace than in FaultNotAuthorized.
inline const QByteArray FaultWsseFailed =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:wsse="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"><env:Body><env:Fault>
<env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>wsse:FailedAuthentication</env:Value></env:Subcode></env:Code>
<env:Reason><env:Text xml:lang="en">The security token could not be authenticated or authorized</env:Text></env:Reason>
</env:Fault></env:Body></env:Envelope>)";

// The "ter" prefix used without being declared.
inline const QByteArray FaultUndeclaredPrefix =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body><env:Fault>
<env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>ter:NotAuthorized</env:Value></env:Subcode></env:Code>
<env:Reason><env:Text xml:lang="en">Not authorized</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>)";

// A fault code of another namespace that only shares the local name.
inline const QByteArray FaultForeignNotAuthorized =
    R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:v="urn:example:vendor"><env:Body><env:Fault>
<env:Code><env:Value>env:Receiver</env:Value><env:Subcode><env:Value>v:NotAuthorized</env:Value></env:Subcode></env:Code>
<env:Reason><env:Text xml:lang="en">Vendor licence missing</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>)";

} // namespace OnvifFixtures
