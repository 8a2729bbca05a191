<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pl_PL">
<context>
    <name>CameraDevice</name>
    <message>
        <location filename="../camera/cameradevicetypes.cpp" line="+36"/>
        <source>Operacja zakończona pomyślnie.</source>
        <translation>The operation succeeded.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera nie potwierdziła zmiany.</source>
        <translation>The camera did not confirm the change.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera odrzuciła nazwę użytkownika lub hasło.</source>
        <translation>The camera refused the user name or password.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nie można połączyć się z kamerą.</source>
        <translation>Cannot connect to the camera.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera nie odpowiedziała w wyznaczonym czasie.</source>
        <translation>The camera did not answer in time.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera nie obsługuje tej operacji.</source>
        <translation>The camera does not support this operation.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera odmówiła wykonania operacji.</source>
        <translation>The camera refused the operation.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nie można odczytać odpowiedzi kamery.</source>
        <translation>The camera&apos;s answer cannot be read.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brak połączenia z kamerą.</source>
        <translation>Not connected to the camera.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Podane dane nie mieszczą się w polach kamery.</source>
        <translation>The data given does not fit the camera&apos;s fields.</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDialog</name>
    <message>
        <location filename="../forms/changepassworddialog.ui" line="+14"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>&amp;Stare hasło</source>
        <translation>&amp;Old password</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>&amp;Nowe hasło</source>
        <translation>&amp;New password</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>&amp;powtórz nowe hasło</source>
        <translation>&amp;repeat new password</translation>
    </message>
    <message>
        <location filename="../camera/changepassworddialog.cpp" line="+37"/>
        <source>Niepoprawne hasło</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wpisano niepoprawne hasło. Popraw pole starego hasła.</source>
        <translation>The password entered is wrong. Correct the old password field.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Błąd w haśle</source>
        <translation>Password mismatch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Obydwa pola z nowym hasłem powinny zawierać ten sam ciąg znaków. Popraw pola nowego hasła.</source>
        <translation>Both new password fields must contain the same text. Correct the new password fields.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zmieniono hasło</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hasło zostało zmienione pomyślnie.</source>
        <translation>The password was changed successfully.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Coś poszło nie tak, hasła nie zmieniono. Return = %1</source>
        <translation>Something went wrong; the password was not changed. Return = %1</translation>
    </message>
</context>
<context>
    <name>ChangeUserNameDialog</name>
    <message>
        <location filename="../forms/changeusernamedialog.ui" line="+14"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&amp;Nowa nazwa użytkownika:</source>
        <translation>&amp;New user name:</translation>
    </message>
    <message>
        <location filename="../camera/changeusernamedialog.cpp" line="+35"/>
        <source>Brak zmian</source>
        <translation>No changes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Podana nazwa jest identyczna z poprzednią. Nie dokonano zmian.</source>
        <translation>The name entered is the same as the current one. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Za długa nazwa</source>
        <translation>Name too long</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nazwa użytkownika może mieć najwyżej 31 bajtów (polskie litery zajmują po 2 bajty). Skróć nazwę i spróbuj ponownie.</source>
        <translation>The user name may be at most 31 bytes long (Polish letters take 2 bytes each). Shorten the name and try again.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zmieniono nazwę użytkownika</source>
        <translation>User name changed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nazwa użytkownika została zmieniona pomyślnie.</source>
        <translation>The user name was changed successfully.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coś poszło nie tak, nie zmieniono nazwy użytkownika. Return = %1</source>
        <translation>Something went wrong; the user name was not changed. Return = %1</translation>
    </message>
</context>
<context>
    <name>DeviceFilterModel</name>
    <message>
        <location filename="../app/devicefiltermodel.cpp" line="+32"/>
        <source>Kamera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, adres %2, MAC %3</source>
        <translation>%1, address %2, MAC %3</translation>
    </message>
</context>
<context>
    <name>DeviceListModel</name>
    <message>
        <location filename="../discovery/devicelistmodel.cpp" line="+45"/>
        <source>Ten sam adres IP mają też urządzenia: %1</source>
        <translation>The same IP address is also used by: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Adres MAC odczytany z identyfikatora urządzenia (WS-Discovery); może nie być adresem MAC kamery. Po połączeniu z kamerą pokazany zostanie adres podany przez kamerę.</source>
        <translation>MAC address taken from the device identifier (WS-Discovery); it may not be the camera&apos;s MAC address. Once connected, the address the camera reports is shown.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Adres MAC z odpowiedzi kamery na wyszukiwanie.</source>
        <translation>MAC address from the camera&apos;s answer to the search.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Adres MAC podany przez kamerę po połączeniu.</source>
        <translation>MAC address reported by the camera after connecting.</translation>
    </message>
</context>
<context>
    <name>DeviceLister</name>
    <message>
        <location filename="../app/devicelister.cpp" line="+27"/>
        <source>Nie można otworzyć portu UDP %1 wyszukiwania domofonów.</source>
        <translation>Cannot open UDP port %1 for the intercom search.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nie można otworzyć portu UDP %1 wyszukiwania kamer.</source>
        <translation>Cannot open UDP port %1 for the camera search.</translation>
    </message>
</context>
<context>
    <name>DialogForWait</name>
    <message>
        <location filename="../forms/waitdialog.ui" line="+14"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;Proszę czekać...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;Please wait...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>GuiChangeDialog</name>
    <message>
        <location filename="../forms/guichangedialog.ui" line="+14"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>wyświetl &amp;zegar</source>
        <translation>show &amp;clock</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>wyświetl &amp;tytuł kanału</source>
        <translation>show channel &amp;title</translation>
    </message>
    <message>
        <location filename="../camera/guichangedialog.cpp" line="+48"/>
        <source>Zmieniono dane</source>
        <translation>Settings changed</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Opcje wyświetlanych danych zmienione pomyślnie.</source>
        <translation>The on-screen display options were changed successfully.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Coś poszło nie tak, nie zmieniono danych. Return = %1</source>
        <translation>Something went wrong; the settings were not changed. Return = %1</translation>
    </message>
</context>
<context>
    <name>ListMode</name>
    <message>
        <location filename="../base/listoptions.cpp" line="+83"/>
        <source>Użycie: %1 --list [--intercoms|--cameras] [--format=table|csv|json] [--wait=ms] [--verbose]
Wyszukuje urządzenia we wszystkich podsieciach, wypisuje je i kończy pracę.
  --intercoms      tylko domofony
  --cameras        tylko kamery
  --format=FORMAT  table (domyślnie), csv albo json
  --wait=MS        jak długo zbierać odpowiedzi, od 1 do %3 ms (domyślnie %2)
  --verbose        komunikaty diagnostyczne na standardowe wyjście błędów
  -l=pl, -l=en     język komunikatów
  --help           ten opis
Kod wyjścia: 0 znaleziono urządzenia, 1 nic nie znaleziono, 2 błędne argumenty,
3 nie można otworzyć portu wyszukiwania, 4 nie można zapisać listy.
</source>
        <translation>Usage: %1 --list [--intercoms|--cameras] [--format=table|csv|json] [--wait=ms] [--verbose]
Searches for devices on every subnet, prints them and exits.
  --intercoms      intercoms only
  --cameras        cameras only
  --format=FORMAT  table (default), csv or json
  --wait=MS        how long answers are collected, 1 to %3 ms (default %2)
  --verbose        diagnostic messages on standard error
  -l=pl, -l=en     language of the messages
  --help           this text
Exit code: 0 devices found, 1 nothing found, 2 bad arguments,
3 a search port could not be opened, 4 the listing could not be written.
</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Nieznana opcja: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nieznany format: %1 (dozwolone: table, csv, json)</source>
        <translation>Unknown format: %1 (allowed: table, csv, json)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Opcje --intercoms i --cameras wykluczają się.</source>
        <translation>The options --intercoms and --cameras exclude each other.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nieprawidłowy czas oczekiwania: %1</source>
        <translation>Invalid wait: %1</translation>
    </message>
    <message>
        <location filename="../app/listmode.cpp" line="+85"/>
        <source>Nie można zapisać listy: %1</source>
        <translation>Cannot write the listing: %1</translation>
    </message>
</context>
<context>
    <name>ListViewDelegate</name>
    <message>
        <location filename="../app/listviewdelegate.cpp" line="+51"/>
        <source>Kamera</source>
        <translation>Camera</translation>
    </message>
</context>
<context>
    <name>MainConfigWindow</name>
    <message>
        <location filename="../forms/mainconfigwindow.ui" line="+20"/>
        <source>MainConfigWindow</source>
        <translation>MainConfigWindow</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Lista urządzeń</source>
        <translation>Device list</translation>
    </message>
    <message>
        <location line="+43"/>
        <location line="+6"/>
        <source>Odśwież listę urządzeń</source>
        <translation>Refresh the device list</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Odśwież</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>34567</source>
        <translation>34567</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Użytkownik</source>
        <translation>User</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>admin</source>
        <translation>admin</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Hasło</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Dziennik</source>
        <translation>Log</translation>
    </message>
    <message>
        <location line="+65"/>
        <location filename="../app/mainconfigwindow.cpp" line="+936"/>
        <source>Połącz</source>
        <translation>Connect</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Połącz z wybraną kamerą</source>
        <translation>Connect to the selected camera</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../app/mainconfigwindow.cpp" line="+1"/>
        <source>Połącz z kamerą</source>
        <translation>Connect to the camera</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Szukaj</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>Wyszukaj kamery w sieci lokalnej</source>
        <translation>Search for cameras on the local network</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Kamery</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wyszukaj kamery</source>
        <translation>Search for cameras</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>VKA.IP/LRB.IP</source>
        <translation>VKA.IP/LRB.IP</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wyszukaj VKA.IP i LRB.IP</source>
        <translation>Search for VKA.IP and LRB.IP devices</translation>
    </message>
    <message>
        <location filename="../app/mainconfigwindow.cpp" line="-566"/>
        <source>Rozpoczęto szukanie urządzeń...</source>
        <translation>Searching for devices...</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Konflikt adresów: ten sam adres IP %1 mają urządzenia %2.</source>
        <translation>Address conflict: devices %2 share the IP address %1.</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Urządzenia: %1</source>
        <translation>Devices: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Urządzenia: %1 z %2</source>
        <translation>Devices: %1 of %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Kopiuj adres IP</source>
        <translation>Copy IP address</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kopiuj adres MAC</source>
        <translation>Copy MAC address</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Otwórz stronę urządzenia w przeglądarce</source>
        <translation>Open the device&apos;s web page in the browser</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nie udało się otworzyć strony %1</source>
        <translation>Could not open the page %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Kopiuj link RTSP</source>
        <translation>Copy RTSP link</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Plik CSV (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plik JSON (*.json)</source>
        <translation>JSON file (*.json)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eksportuj listę urządzeń</source>
        <translation>Export the device list</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Eksport listy</source>
        <translation>List export</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nie udało się zapisać listy urządzeń do pliku %1:&lt;br&gt;%2</source>
        <translation>Could not save the device list to the file %1:&lt;br&gt;%2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zapisano listę urządzeń do pliku %1</source>
        <translation>Device list saved to the file %1</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Konflikt adresów</source>
        <translation>Address conflict</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Urządzeń z adresem IP %1 na liście: %2 (także %3).&lt;br&gt;Połączenie może trafić do dowolnego z nich. Czy połączyć mimo to?</source>
        <translation>Devices with the IP address %1 in the list: %2 (also %3).&lt;br&gt;The connection may reach any of them. Connect anyway?</translation>
    </message>
    <message>
        <location line="+141"/>
        <source>Urządzenie %1 podaje adres %2, a odpowiedziało z adresu %3.</source>
        <translation>Device %1 reports the address %2 but answered from %3.</translation>
    </message>
    <message>
        <location line="+138"/>
        <location line="+4"/>
        <location line="+23"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Urządzenie nie potwierdziło zmiany ustawień. Spróbuj ponownie.</source>
        <translation>The device did not confirm the new settings. Please try again.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Urządzenie odpowiedziało błędem:</source>
        <translation>The device answered with an error: </translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+10"/>
        <source>Informacja</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Konfiguracja została pomyślnie zapisana do urządzenia.&lt;br&gt;Nastąpi teraz próba ponownego wyszukania urządzenia na liście oraz nawiązania połączenia.</source>
        <translation>The configuration was saved to the device.&lt;br&gt;The program will now look for the device in the list again and reconnect to it.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nie udało się nawiązać połączenia z ostatnio konfigurowanym urządzeniem.
Nie musi oznaczać to błędu jeśli urządzenie zostało skonfigurowane do pracy w innej sieci.</source>
        <translation>Could not reconnect to the device that was just configured.
This is not necessarily an error if the device was configured for a different network.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Urządzenie nie potwierdziło zapisu, ale odpowiada już z nowymi ustawieniami: konfiguracja została zapisana.</source>
        <translation>The device did not confirm the write, but it already answers with the new settings: the configuration has been saved.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Urządzenie nie potwierdziło zapisu i odpowiada z dotychczasowymi ustawieniami: nic nie zostało zmienione. Spróbuj ponownie.</source>
        <translation>The device did not confirm the write and answers with its previous settings: nothing has been changed. Try again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Urządzenie nie potwierdziło zapisu i nie odpowiada. Mogło przyjąć nowe ustawienia i uruchamiać się ponownie.&lt;br&gt;Nastąpi teraz dalsze wyszukiwanie urządzenia na liście.</source>
        <translation>The device did not confirm the write and does not answer. It may have taken the new settings and be restarting.&lt;br&gt;The tool will now keep looking for it in the list.</translation>
    </message>
    <message>
        <location line="+89"/>
        <source>Rozłącz</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rozłącz z kamerą</source>
        <translation>Disconnect from the camera</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Rozłączono połączenie z kamerą</source>
        <translation>Disconnected from the camera</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Udało się połączyć z kamerą.</source>
        <translation>Connected to the camera.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Nie udało się połączyć z kamerą</source>
        <translation>Could not connect to the camera</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Błąd połączenia </source>
        <translation>Connection error </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nie udało się połączyć z kamerą o adresie MAC %1&lt;br&gt;Czy spróbować ponownie wyszukać kamerę na liście i połączyć się z nią.</source>
        <translation>Could not connect to the camera with MAC address %1&lt;br&gt;Search for the camera again and connect to it?</translation>
    </message>
    <message>
        <location line="-483"/>
        <location line="+486"/>
        <location line="+68"/>
        <location line="+16"/>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="-815"/>
        <source>Filtr: adres, MAC, model</source>
        <translation>Filter: address, MAC, model</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pokazuje tylko urządzenia, których adres IP, adres MAC lub model zawiera wpisany tekst</source>
        <translation>Shows only the devices whose IP address, MAC address or model contains the text typed</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Filtr listy urządzeń</source>
        <translation>Device list filter</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+185"/>
        <source>Eksportuj listę…</source>
        <translation>Export list…</translation>
    </message>
    <message>
        <location line="-183"/>
        <source>Zapisuje listę urządzeń do pliku CSV lub JSON</source>
        <translation>Saves the device list to a CSV or JSON file</translation>
    </message>
    <message>
        <location line="+235"/>
        <location line="+486"/>
        <location line="+68"/>
        <location line="+16"/>
        <source>Nie</source>
        <translation>No</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Nie znaleziono kamery</source>
        <translation>Camera not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nie znaleziono kamery o adresie MAC %1.&lt;br&gt; Spróbować wyszukać kamerę ponownie?</source>
        <translation>The camera with MAC address %1 was not found.&lt;br&gt; Search for the camera again?</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Kamera </source>
        <translation>Camera </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kamera o adresie MAC %1 nie zmieniła adresu IP&lt;br&gt;Czy połączyć mimo to?</source>
        <translation>The camera with MAC address %1 did not change its IP address&lt;br&gt;Connect anyway?</translation>
    </message>
</context>
<context>
    <name>NetworkConfigWidget</name>
    <message>
        <location filename="../forms/networkconfigwidget.ui" line="+20"/>
        <source>NetConfig</source>
        <translation>NetConfig</translation>
    </message>
    <message>
        <location line="+100"/>
        <location line="+3"/>
        <source>Zmień czy adres ma być nadawany automatycznie</source>
        <translation>Choose whether the address is assigned automatically</translation>
    </message>
    <message>
        <location line="+389"/>
        <location line="+3"/>
        <source>Zapisz konfigurację do kamery</source>
        <translation>Save the configuration to the camera</translation>
    </message>
    <message>
        <location line="+122"/>
        <location line="+3"/>
        <source>Wyłącz wyświetlanie dodatkowych elementów na ekranie</source>
        <translation>Turn off the extra on-screen display elements</translation>
    </message>
    <message>
        <location line="+38"/>
        <location line="+3"/>
        <source>Przywróć ustawienia domyślne</source>
        <translation>Restore the default settings</translation>
    </message>
    <message>
        <location line="-555"/>
        <source>włącz &amp;DHCP</source>
        <translation>enable &amp;DHCP</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Adres &amp;IP</source>
        <translation>&amp;IP address</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>&amp;Maska podsieci</source>
        <translation>Subnet &amp;mask</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>&amp;Brama</source>
        <translation>&amp;Gateway</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>&amp;Główny serwer  DNS</source>
        <translation>&amp;Primary DNS</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>&amp;Pomocniczy serwer DNS</source>
        <translation>&amp;Secondary DNS</translation>
    </message>
    <message>
        <location line="+88"/>
        <source>&amp;Zapisz konfigurację</source>
        <translation>Save &amp;configuration</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Zmień &amp;hasło</source>
        <translation>Pass&amp;word</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Wyłącz &amp;OSD</source>
        <translation>&amp;OSD off</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Zmień &amp;nazwę użytkownika</source>
        <translation>Change user &amp;name</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Zapi&amp;sz domyślne</source>
        <translation>De&amp;faults</translation>
    </message>
    <message>
        <location line="+118"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;DeviceID:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;DeviceID:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Adres MAC:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;MAC:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>DeviceID</source>
        <translation>DeviceID</translation>
    </message>
    <message>
        <location line="+47"/>
        <location line="+3"/>
        <source>Skopiuj DeviceID</source>
        <translation>Copy the DeviceID</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+73"/>
        <location line="+86"/>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="-148"/>
        <source>Adres MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <location line="+56"/>
        <location line="+3"/>
        <source>Skopiuj adres MAC</source>
        <translation>Copy the MAC address</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Link:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Link:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Skopiuj łącze URL </source>
        <translation>Copy the URL </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Skopiuj łącze URL</source>
        <translation>Copy the URL</translation>
    </message>
    <message>
        <location filename="../camera/networkconfigwidget.cpp" line="+317"/>
        <source>Skopiowano łącze</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skopiowano łącze do kamery&lt;br&gt;Teraz możesz wkleić je do listy kamer w aplikacji &lt;i&gt;PultWEB&lt;/i&gt; lub &lt;i&gt;PultMAN&lt;/i&gt;.</source>
        <translation>The camera link was copied&lt;br&gt;You can now paste it into the camera list of &lt;i&gt;PultWEB&lt;/i&gt; or &lt;i&gt;PultMAN&lt;/i&gt;.</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+12"/>
        <location line="+14"/>
        <source>Brak danych</source>
        <translation>No data</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Nie udało się pobrać danych...</source>
        <translation>Could not read the data...</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+14"/>
        <source>Nie udało się pobrać danych o użytkowniku...</source>
        <translation>Could not read the user data...</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Brak możlowości zmiany</source>
        <translation>Cannot be changed</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nie można zmienić nazwy konta administratora.</source>
        <translation>The administrator account cannot be renamed.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Zapis ustawień</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wybranie tej opcji spowoduje &lt;b&gt;zapis&lt;/b&gt; ustawień i &lt;b&gt;ponowne uruchomienie&lt;/b&gt; kamery.&lt;br&gt;Czy chcesz zapisać bieżące ustawienia kamery?</source>
        <translation>This will &lt;b&gt;save&lt;/b&gt; the settings and &lt;b&gt;restart&lt;/b&gt; the camera.&lt;br&gt;Do you want to save the current camera settings?</translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+8"/>
        <location line="+29"/>
        <location line="+6"/>
        <location line="+26"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="-69"/>
        <source>Wystąpił problem przy wgrywaniu konfiguracji do kamery. Nastąpi próba ponownego połączenia z kamerą.</source>
        <translation>A problem occurred while writing the configuration to the camera. The tool will try to connect to the camera again.</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>Zapis pomyślny</source>
        <translation>Saved</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Konfiguracja została pomyślnie zapisana do kamery.&lt;br&gt;Nastąpi teraz próba ponownego wyszukania kamery na liście oraz nawiązania połączenia.</source>
        <translation>The configuration was saved to the camera.&lt;br&gt;The tool will now search for the camera again and connect to it.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Wysłano dane</source>
        <translation>Data sent</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wysłano dane do kamery.&lt;br&gt;Nastąpi teraz próba ponownego wyszukania kamery na liście oraz nawiązania połączenia.</source>
        <translation>The data was sent to the camera.&lt;br&gt;The tool will now search for the camera again and connect to it.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Reset ustawień</source>
        <translation>Reset settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wybranie tej opcji spowoduje uruchomienie ponowne kamery z ustawieniami domyślnymi.&lt;br&gt;Czy chcesz przywrócić &lt;b&gt;ustawienia fabryczne&lt;/b&gt; kamery?</source>
        <translation>This will restart the camera with the default settings.&lt;br&gt;Do you want to restore the camera&apos;s &lt;b&gt;factory settings&lt;/b&gt;?</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Kamera nie obsługuje napisów na obrazie (OSD); pominięto je.</source>
        <translation>The camera does not support on-screen text (OSD); it was skipped.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kamera nie obsługuje ustawień filtra podczerwieni; pominięto je.</source>
        <translation>The camera does not support infrared cut filter settings; they were skipped.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nie udało się pobrać danych.&lt;br&gt;Konfiguracja nie została przywrócona.</source>
        <translation>Could not read the data.&lt;br&gt;The configuration was not restored.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Coś poszło nie tak, nie zmieniono danych. Return = %1</source>
        <translation>Something went wrong; the settings were not changed. Return = %1</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Nie udało się przywrócić ustawień domyślnych kamery. Kod błędu: %1</source>
        <translation>Could not restore the camera&apos;s default settings. Error code: %1</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Przywrócono pomyślnie</source>
        <translation>Restored</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Domyślna konfigurancja została przywrócona pomyślnie.&lt;br&gt;Nastąpi teraz próba ponownego połączenia z kamerą.</source>
        <translation>The default configuration was restored.&lt;br&gt;The tool will now try to connect to the camera again.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nie</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>Ukdcp</name>
    <message>
        <location filename="../intercom/ukdcpframes.cpp" line="+253"/>
        <source>Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC adresu urządzenia).</source>
        <translation>Wrong MAC (the MAC address in the SETCONF_REQ frame differs from the device&apos;s MAC address).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Urządzenie nie ma odblokowanego trybu zapisu konfiguracji.</source>
        <translation>Configuration writing is not unlocked on the device.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nieznany błąd.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Połączono z centralą.</source>
        <translation>Connected to the PBX.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trwa nawiązywanie połączenia... odśwież za kilka sekund.</source>
        <translation>Connecting... refresh in a few seconds.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Oczekiwanie na autoryzację w centrali.</source>
        <translation>Waiting for authorization by the PBX.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Brak odpowiedzi z serwera DNS -  sprawdź ustawienia sieciowe</source>
        <translation>No answer from the DNS server - check the network settings</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Serwer DNS nie rozwiązał nazwy - sprawdź popraność wpisanego adresu.</source>
        <translation>The DNS server could not resolve the name - check the address entered.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Niezgodny firmware w centrali - centrala nie obsługuje tego urządzenia.</source>
        <translation>Incompatible PBX firmware - the PBX does not support this device.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brak odpowiedzi z centrali - sprawdź adres centrali.</source>
        <translation>No answer from the PBX - check the PBX address.</translation>
    </message>
</context>
<context>
    <name>VkaConfigWidget</name>
    <message>
        <location filename="../forms/vkaconfigwidget.ui" line="+20"/>
        <source>VKA Config</source>
        <translation>VKA Config</translation>
    </message>
    <message>
        <location line="+57"/>
        <location line="+3"/>
        <source>Zmień czy adres ma być nadawany automatycznie</source>
        <translation>Choose whether the address is assigned automatically</translation>
    </message>
    <message>
        <location line="+181"/>
        <source>Wyszukaj centralę automatycznie (tylko w sieci lokalnej).</source>
        <translation>Find the PBX automatically (local network only).</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Nazwa hosta lub adres IP</source>
        <translation>Host name or IP address</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+3"/>
        <source>Zapisz konfigurację do VKA</source>
        <translation>Save the configuration to the VKA</translation>
    </message>
    <message>
        <location line="-244"/>
        <source>włącz &amp;DHCP</source>
        <translation>enable &amp;DHCP</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Adres &amp;IP</source>
        <translation>&amp;IP address</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>&amp;Maska podsieci</source>
        <translation>Subnet &amp;mask</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>&amp;Brama</source>
        <translation>&amp;Gateway</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>&amp;Główny serwer  DNS</source>
        <translation>&amp;Primary DNS</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>&amp;Auto szukanie</source>
        <translation>&amp;Auto search</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Adres &amp;centrali</source>
        <translation>P&amp;BX address</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>&amp;Zapisz konfigurację</source>
        <translation>Save &amp;configuration</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Informacje dodatkowe</source>
        <translation>Additional information</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Stan zalogowania:</source>
        <translation>Login state:</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Zapis konfiguracji:</source>
        <translation>Configuration writing:</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Numer seryjny / firmware:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Serial number / firmware:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Numer seryjny / firmware</source>
        <translation>Serial number / firmware</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+3"/>
        <source>Skopiuj DeviceID</source>
        <translation>Copy the DeviceID</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+66"/>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="-44"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Adres MAC:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;MAC:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Adres MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+3"/>
        <source>Skopiuj adres MAC</source>
        <translation>Copy the MAC address</translation>
    </message>
    <message>
        <location filename="../intercom/vkaconfigwidget.cpp" line="+22"/>
        <source>Nieznany błąd(%1)</source>
        <translation>Unknown error(%1)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>ZALOGOWANY</source>
        <translation>LOGGED IN</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>NIEZALOGOWANY</source>
        <translation>NOT LOGGED IN</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>Zapis konfiguracji ODBLOKOWANY.</source>
        <translation>Configuration writing UNLOCKED.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;Zapis konfiguracji &lt;b&gt;&lt;font color=&quot;black&quot;&gt;ZABLOKOWANY&lt;/font&gt;&lt;/b&gt;. Aby zapis konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku połączenia z centralą należy odblokować zapis przy pomocy przycisku SETUP. W tym celu przytrzymaj przycisk przez około 3 sekundy. Gdy dioda w urządzeniu będzie szybko mrugać, puść przycisk.&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;Configuration writing &lt;b&gt;&lt;font color=&quot;black&quot;&gt;LOCKED&lt;/font&gt;&lt;/b&gt;. The configuration can be written only while the device is not connected to a PBX. If it is connected to a PBX, unlock writing with the SETUP button: hold the button for about 3 seconds and release it when the LED on the device starts blinking fast.&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;Zapis konfiguracji &lt;b&gt;&lt;font color=&quot;black&quot;&gt;ZABLOKOWANY&lt;/font&gt;&lt;/b&gt;. Aby zapis konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku połączenia z centralą należy odblokować zapis przy pomocy zworki SETUP. W tym celu umieść zworkę w urządzeniu na około 3 sekundy. Gdy urządzenie będzie nadawać dźwięk przerywany, wyjmij zworkę.&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;Configuration writing &lt;b&gt;&lt;font color=&quot;black&quot;&gt;LOCKED&lt;/font&gt;&lt;/b&gt;. The configuration can be written only while the device is not connected to a PBX. If it is connected to a PBX, unlock writing with the SETUP jumper: put the jumper on the device for about 3 seconds and remove it when the device starts beeping intermittently.&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+41"/>
        <location line="+16"/>
        <location line="+9"/>
        <source>Zapis ustawień</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Adres centrali jest za długi: urządzenie przyjmuje najwyżej %1 bajtów (w kodowaniu UTF-8), a wpisany adres ma ich %2.&lt;br&gt;Skróć adres centrali i zapisz ustawienia ponownie.</source>
        <translation>The PBX address is too long: the device accepts at most %1 bytes (UTF-8 encoded) and the address entered has %2.&lt;br&gt;Shorten the PBX address and save the settings again.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Urządzeń z adresem IP %1 na liście: %2.&lt;br&gt;Zapis trafi do jednego z nich. Jeśli nie będzie to wybrane urządzenie, odpowie ono błędem adresu MAC i niczego nie zmieni.</source>
        <translation>Devices with the IP address %1 in the list: %2.&lt;br&gt;The write will reach one of them. If that is not the chosen device, it answers with a MAC address error and changes nothing.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Wybranie tej opcji spowoduje &lt;b&gt;zapis&lt;/b&gt; ustawień i &lt;b&gt;ponowne uruchomienie&lt;/b&gt; urządzenia.&lt;br&gt;Czy chcesz zapisać bieżące ustawienia?</source>
        <translation>This will &lt;b&gt;save&lt;/b&gt; the settings and &lt;b&gt;restart&lt;/b&gt; the device.&lt;br&gt;Do you want to save the current settings?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nie</source>
        <translation>No</translation>
    </message>
</context>
</TS>
